// The desktop backend's entry point: a window with OpenGL drawing, OpenAL sound and SDL input,
// presented to the run loop as a Platform::Presenter.
#pragma once
#include "platform/Presenter.h"

#include <memory>
#include <string>

namespace Platform {

class Engine;

// Opens the window and the sound device and installs the backend's services on the engine
// (display, quality, audio). nullptr with the reason when no window can be opened.
std::unique_ptr<Presenter> CreateSdlPresenter(Engine& engine, std::string* error);

} // namespace Platform
