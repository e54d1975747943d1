// Checks every .glb model in the folders (or files) given with the Khronos glTF validator:
//   node tools/check_models.js content/models [more folders or files]
// Prints each file's errors and warnings; exits 1 when any file has an error (or cannot be read),
// 0 otherwise. Install the validator first: (cd tools && npm ci).
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

function modelsOf(target) {
    if (fs.statSync(target).isDirectory())
        return fs.readdirSync(target).filter((n) => n.endsWith('.glb')).sort().map((n) => path.join(target, n));
    return [target];
}

async function check(file) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 100,
    });
    const issues = report.issues;
    for (const m of issues.messages) {
        const kind = ['error', 'warning', 'info', 'hint'][m.severity] || 'note';
        if (m.severity <= 1) console.log(`${file}: ${kind}: ${m.code}: ${m.message} (${m.pointer || 'file'})`);
    }
    const info = report.info || {};
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings` +
                (info.totalTriangleCount !== undefined ? `, ${info.totalTriangleCount} triangles` : ''));
    return issues.numErrors === 0;
}

async function main() {
    const targets = process.argv.slice(2);
    if (targets.length === 0) {
        console.error('usage: node check_models.js FOLDER|FILE...');
        process.exit(2);
    }
    let ok = true, count = 0;
    for (const target of targets) {
        for (const file of modelsOf(target)) {
            ++count;
            try {
                if (!(await check(file))) ok = false;
            } catch (e) {
                console.log(`${file}: cannot be checked: ${e.message || e}`);
                ok = false;
            }
        }
    }
    if (count === 0) {
        console.log('no .glb models found');
        ok = false;
    }
    process.exit(ok ? 0 : 1);
}
main();
