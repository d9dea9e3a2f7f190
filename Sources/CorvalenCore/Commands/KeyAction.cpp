/*
 * Formats a KeyAction for the command log as its case name, followed by whichever payload the case
 * carries in parentheses.
 */
#include "CorvalenCore/KeyAction.h"

namespace corvalen {

namespace {

std::string_view caseName(KeyAction::Kind kind) {
    switch (kind) {
        case KeyAction::Kind::focus: return "focus";
        case KeyAction::Kind::move: return "move";
        case KeyAction::Kind::resizeMode: return "resizeMode";
        case KeyAction::Kind::resizeAlong: return "resizeAlong";
        case KeyAction::Kind::switchSpace: return "switchSpace";
        case KeyAction::Kind::sendToSpace: return "sendToSpace";
        case KeyAction::Kind::grow: return "grow";
        case KeyAction::Kind::shrink: return "shrink";
        case KeyAction::Kind::close: return "close";
        case KeyAction::Kind::hide: return "hide";
        case KeyAction::Kind::spotlight: return "spotlight";
        case KeyAction::Kind::normalize: return "normalize";
        case KeyAction::Kind::launcher: return "launcher";
        case KeyAction::Kind::help: return "help";
    }
    // Reached only if the kind holds a value outside the listed enumerators, since the switch
    // returns for each one.
    return "?";
}

}  // namespace

std::string description(const KeyAction& action) {
    std::string text(caseName(action.kind()));
    // Each payload accessor is empty for cases that do not carry that payload, so at most one of
    // these branches applies. For example, sendToSpace(4) prints as "sendToSpace(4)".
    if (auto direction = action.direction()) return text + "(" + std::string(rawValue(*direction)) + ")";
    if (auto space = action.space()) return text + "(" + std::to_string(*space) + ")";
    if (auto on = action.isOn()) return text + (*on ? "(true)" : "(false)");
    return text;
}

}  // namespace corvalen
