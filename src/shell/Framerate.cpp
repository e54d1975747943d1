/*
 * Sets the platform's target frame rate once, on Awake.
 */
#include "shell/Framerate.h"

#include "platform/Engine.h"

void Framerate::Awake() { Platform::Engine::Get().platform().targetFrameRate = kTargetFrameRate; }
