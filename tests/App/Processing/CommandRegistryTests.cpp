#include "App/Processing/CommandRegistry.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace QEL;

TEST(CommandRegistry, HoldsCommandsOfEveryActionByTrigger)
{
    int calls = 0;
    CommandRegistry registry;
    const RegisteredCommand commands[] = {
        {.trigger = "full stop",
         .displayName = "Period",
         .category = CommandCategory::builtIn,
         .action = {CommandAction::BuiltInCommand{VoiceCommand::period}}},
        {.trigger = "my address", .displayName = "Address", .action = {CommandAction::TextReplacement{"1 Main St"}}},
        {.trigger = "save it",
         .displayName = "Save",
         .action = {CommandAction::Keystroke{1, HotKey::ModifierFlags::command}}},
        {.trigger = "count", .displayName = "Count", .action = {CommandAction::Callback{[&] { ++calls; }}}},
    };
    for (const RegisteredCommand& command : commands)
        registry.commands.emplace(command.trigger, command);
    registry.builtInCommands = {VoiceCommand::newLine};

    EXPECT_EQ(std::get<CommandAction::BuiltInCommand>(registry.commands.at("full stop").action.kind).command,
              VoiceCommand::period);
    EXPECT_EQ(std::get<CommandAction::TextReplacement>(registry.commands.at("my address").action.kind).text,
              "1 Main St");
    const auto keystroke = std::get<CommandAction::Keystroke>(registry.commands.at("save it").action.kind);
    EXPECT_EQ(keystroke.key, 1);
    EXPECT_EQ(keystroke.modifiers, HotKey::ModifierFlags::command);
    std::get<CommandAction::Callback>(registry.commands.at("count").action.kind).callback();
    EXPECT_EQ(calls, 1);

    // Every command has an identity of its own; categories compare and hash.
    std::unordered_set<Platform::UUID> ids;
    std::unordered_set<CommandCategory> categories;
    for (const auto& [trigger, command] : registry.commands) {
        ids.insert(command.id);
        categories.insert(command.category);
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(categories, (std::unordered_set<CommandCategory>{CommandCategory::builtIn, CommandCategory::custom}));
}
