#pragma once

// The update framework's controller, made when the application starts and kept for the
// life of the process. It schedules its own checks; "Check for Updates…" asks it for
// one now.

#include <memory>

#include "Platform/Updates/StandardUpdaterController.h"

namespace corvalen {

class Updater {
public:
    Updater() : controller(SPUStandardUpdaterController::make(true, nullptr, nullptr)) {}

    const std::shared_ptr<SPUStandardUpdaterController> controller;
};

}  // namespace corvalen
