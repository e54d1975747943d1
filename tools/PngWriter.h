// PngWriter: writes 8-bit RGBA pictures as compressed PNG files, for the tools that make pictures
// (the content's pictures, the balance plot). Standard library only.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace PngWriter {

// PNG writing: filtered scanlines, a small deflate (fixed Huffman codes, greedy LZ77 matches),
// zlib framing with Adler-32, chunks with CRC-32.

class BitWriter {
public:
    // Bits gather in acc_ from the low end and leave as whole bytes, so at most 7 are pending
    // between calls and 25 more fit; the largest count used here is 13. Bits above count must be
    // zero, or they would spill into the next value.
    void Put(uint32_t bits, int count) { // least significant bit first
        acc_ |= bits << used_;
        used_ += count;
        while (used_ >= 8) {
            out.push_back(uint8_t(acc_ & 0xFF));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    // Put sends the low bit first, so the code is mirrored before: 110 with length 3 goes in as
    // 011.
    void PutCode(uint32_t code, int length) { // Huffman codes go most significant bit first
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Put(reversed, length);
    }
    // Pads the last byte with zero bits, so it belongs after the last code of the stream.
    void Finish() {
        if (used_ > 0) out.push_back(uint8_t(acc_ & 0xFF));
        acc_ = 0;
        used_ = 0;
    }
    std::vector<uint8_t> out;

private:
    uint32_t acc_ = 0;
    int used_ = 0;
};

// Deflate's fixed code for literals (0 to 255), end of block (256) and match lengths (257 up).
// Symbol 65 becomes 0x71 in 8 bits, symbol 256 seven zero bits.
inline void PutLiteral(BitWriter& w, int symbol) {
    if (symbol < 144)
        w.PutCode(uint32_t(0x30 + symbol), 8);
    else if (symbol < 256)
        w.PutCode(uint32_t(0x190 + symbol - 144), 9);
    else if (symbol < 280)
        w.PutCode(uint32_t(symbol - 256), 7);
    else
        w.PutCode(uint32_t(0xC0 + symbol - 280), 8);
}

// Entry i is the shortest length of symbol 257 + i; kLengthExtra tells how many bits hold the
// rest.
constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Expects a length of 3 to 258 and a distance of 1 to 32768; smaller values would run the searches
// off the front of the tables. Length 20 gives li 12: symbol 269, then 20 - 19 = 1 in 2 bits.
// Distance 100 gives di 13: code 13, then 100 - 97 = 3 in 5 bits.
inline void PutMatch(BitWriter& w, int length, int distance) {
    int li = 28;
    while (kLengthBase[size_t(li)] > length) --li;
    PutLiteral(w, 257 + li);
    w.Put(uint32_t(length - kLengthBase[size_t(li)]), kLengthExtra[size_t(li)]);
    int di = 29;
    while (kDistBase[size_t(di)] > distance) --di;
    w.PutCode(uint32_t(di), 5);
    w.Put(uint32_t(distance - kDistBase[size_t(di)]), kDistExtra[size_t(di)]);
}

// One final deflate block with the fixed codes.
inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& d) {
    constexpr int kWindow = 32768, kMaxChain = 96, kMaxLength = 258;
    const int n = int(d.size());
    // head holds the newest position for each 15-bit hash of three bytes, prev the position before
    // it with the same hash; -1 ends a chain.
    std::vector<int> head(1 << 15, -1), prev(size_t(n), -1);
    auto hash = [&](int i) { return ((d[size_t(i)] << 10) ^ (d[size_t(i + 1)] << 5) ^ d[size_t(i + 2)]) & 0x7FFF; };
    auto insert = [&](int i) {
        if (i + 2 >= n) return;
        const int h = hash(i);
        prev[size_t(i)] = head[size_t(h)];
        head[size_t(h)] = i;
    };
    BitWriter w;
    w.Put(1, 1); // last block
    w.Put(1, 2); // fixed Huffman codes
    int i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + 2 < n) {
            const int maxLength = std::min(kMaxLength, n - i);
            int chain = 0;
            // Candidates come newest first, so the first one outside the window ends the search,
            // and equal lengths keep the nearest. Different bytes can share a hash, so the bytes
            // themselves are compared. A match may run on past i: in a run of equal bytes,
            // distance 1 can give length 258.
            for (int c = head[size_t(hash(i))]; c >= 0 && i - c <= kWindow && chain < kMaxChain;
                 c = prev[size_t(c)], ++chain) {
                int l = 0;
                while (l < maxLength && d[size_t(c + l)] == d[size_t(i + l)]) ++l;
                if (l > bestLength) {
                    bestLength = l;
                    bestDistance = i - c;
                    if (l == maxLength) break;
                }
            }
        }
        if (bestLength >= 3) {
            PutMatch(w, bestLength, bestDistance);
            // Positions inside the match join the chains too, so later matches can start there.
            // This comes after the search, or a position would find itself at distance 0.
            for (int k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            PutLiteral(w, d[size_t(i)]);
            insert(i);
            ++i;
        }
    }
    PutLiteral(w, 256); // end of block
    w.Finish();
    return std::move(w.out);
}

inline uint32_t Adler32(const std::vector<uint8_t>& d) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : d) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

inline uint32_t Crc32(const uint8_t* p, size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t((v >> s) & 0xFF));
}

inline void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutU32(out, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so start is taken after the
    // length is written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, Crc32(out.data() + start, out.size() - start));
}

// Picks the neighbour (a left, b above, c above left) nearest to a + b - c; ties go to a, then b,
// an order PNG decoders share. With 10, 20 and 10 the estimate is 20, so b.
inline int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Each row takes the filter whose output bytes (as signed values) sum smallest.
inline std::vector<uint8_t> FilterRows(const std::vector<uint8_t>& rgba, int width, int height) {
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> out;
    out.reserve((stride + 1) * size_t(height));
    std::vector<uint8_t> zero(stride, 0), best, trial(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + size_t(y) * stride;
        // The row above the first counts as zeros. Predictions read the original pixels, which a
        // decoder has restored by then.
        const uint8_t* up = y > 0 ? row - stride : zero.data();
        long bestCost = -1;
        int bestFilter = 0;
        for (int f = 0; f < 5; ++f) {
            long cost = 0;
            for (size_t i = 0; i < stride; ++i) {
                const int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
                const int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : Paeth(a, b, c);
                trial[i] = uint8_t((row[i] - pred) & 0xFF);
                // 250 stands for -6 and costs 6.
                cost += trial[i] < 128 ? trial[i] : 256 - trial[i];
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestFilter = f;
                best = trial;
            }
        }
        out.push_back(uint8_t(bestFilter));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

// rgba must hold width * height * 4 bytes, rows from the top. The rows are filtered, then deflated
// into one IDAT chunk.
inline std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(width));
    PutU32(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, standard filters, no interlace
    PutChunk(png, "IHDR", header);
    const std::vector<uint8_t> raw = FilterRows(rgba, width, height);
    std::vector<uint8_t> z{0x78, 0x9C};
    const std::vector<uint8_t> body = Deflate(raw);
    z.insert(z.end(), body.begin(), body.end());
    // The zlib checksum is taken over the filtered bytes before compression, not over body.
    PutU32(z, Adler32(raw));
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace PngWriter
