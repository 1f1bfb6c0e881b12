#pragma once

// The data model of user-defined voice commands: what a spoken trigger does
// beside the built-in commands. Nothing fills or reads it yet.

#include "App/Processing/VoiceCommand.h"
#include "HotKey/ModifierFlags.h"
#include "Platform/UUID.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace QEL {

enum class CommandCategory { builtIn, custom };

// What a registered command does: one of the built-in commands, a text put in
// place of the trigger, a key press with modifiers (a virtual key code and
// key-event flags), or a function of the program's own.
struct CommandAction {
    struct BuiltInCommand {
        VoiceCommand command;
    };
    struct TextReplacement {
        std::string text;
    };
    struct Keystroke {
        std::uint16_t key = 0;
        HotKey::ModifierFlags modifiers;
    };
    struct Callback {
        std::function<void()> callback;
    };

    std::variant<BuiltInCommand, TextReplacement, Keystroke, Callback> kind;
};

// One command the registry knows, identified by `id`.
struct RegisteredCommand {
    Platform::UUID id = Platform::UUID::random();
    std::string trigger;
    std::string displayName;
    CommandCategory category = CommandCategory::custom;
    CommandAction action;
};

class CommandRegistry {
public:
    // By trigger.
    std::unordered_map<std::string, RegisteredCommand> commands;
    std::vector<VoiceCommand> builtInCommands;
};

} // namespace QEL
