/*
 * Registers the two test components with the type registry; a static flag turns later calls into
 * no-ops.
 */
#include "TestTypes.h"

#include "ClickCounter.h"
#include "PitchStepper.h"
#include "platform/Resources.h"

namespace TestSupport {

void RegisterTestTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Platform::TypeRegistry::Get().RegisterComponent<ClickCounter>();
    Platform::TypeRegistry::Get().RegisterComponent<PitchStepper>();
}

} // namespace TestSupport
