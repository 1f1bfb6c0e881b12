#include "Platform/Clipboard/SelectionReader.h"

#include "Platform/Clipboard/ReadWait.h"
#include "Platform/Clipboard/SelectionForms.h"
#include "Platform/Clipboard/SelectionStation.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Platform {

namespace {

using Clock = ReadWait::Clock;

// How much of a property one request reads at most, in 4-byte units: a larger
// value comes in several replies, so that no single one grows without bound.
constexpr std::uint32_t propertyReadLength = 1 << 16;

// What becomes of a value longer than a read may keep: the form is given up,
// or its start is kept (the owner's list of targets, of which only the first
// ones count).
enum class Excess { givenUp, cut };

// The owner's answer to a request for one target.
struct Answer {
    enum class Outcome { sent, refused, tooLarge, late } outcome;
    std::string bytes;
};

// A property's value as taken from the window.
struct Taken {
    Answer::Outcome outcome = Answer::Outcome::sent;
    xcb_atom_t type = XCB_ATOM_NONE; // none when the window has no such property
};

// Replies asked for together and waited for in turn: those not waited for
// are dropped as they come.
struct PendingReplies {
    xcb_connection_t* connection;
    std::vector<unsigned int> sequences;
    std::size_t next = 0;

    ~PendingReplies()
    {
        for (; next < sequences.size(); ++next)
            xcb_discard_reply(connection, sequences[next]);
    }
};

// One read of a selection on a station, with a property of its own there.
class SelectionTransfer {
public:
    SelectionTransfer(SelectionStation& station, ReadWait& wait, Selection selection, std::uint32_t asOf)
        : station_(station), wait_(wait), connection_(station.connection().raw()), asOf_(asOf),
          selection_(selection == Selection::primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : station.clipboard()),
          property_(station.nextProperty())
    {
        // What an owner put there for a read long before is no answer to
        // this one.
        xcb_delete_property(connection_, station_.window(), property_);
    }

    ~SelectionTransfer() { xcb_flush(connection_); }

    SelectionTransfer(const SelectionTransfer&) = delete;
    SelectionTransfer& operator=(const SelectionTransfer&) = delete;

    // Asks the owner for the selection as `target` and waits for all of it
    // while the read goes on, keeping at most `most` bytes of it.
    Answer ask(xcb_atom_t target, std::size_t most, Excess excess)
    {
        if (!wait_.goesOn())
            return {Answer::Outcome::late, {}};
        const unsigned int askedAt =
            xcb_convert_selection(connection_, station_.window(), selection_, target, property_, asOf_).sequence;
        xcb_atom_t property = XCB_ATOM_NONE;
        while (true) {
            const X11Owned<xcb_generic_event_t> event = wait_.nextEvent();
            if (!event)
                return {Answer::Outcome::late, {}};
            if (answers(*event, target, askedAt)) {
                property = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property;
                break;
            }
        }
        if (property == XCB_ATOM_NONE)
            return {Answer::Outcome::refused, {}};
        Answer answer{Answer::Outcome::sent, {}};
        const Taken value = take(answer.bytes, most, excess);
        if (value.outcome != Answer::Outcome::sent || value.type != station_.incr())
            return {value.outcome, std::move(answer.bytes)};
        // The mark of a form sent in pieces tells at least how large it is.
        std::uint32_t announced = 0;
        std::memcpy(&announced, answer.bytes.data(), std::min(answer.bytes.size(), sizeof announced));
        if (excess == Excess::givenUp && announced > most)
            return {Answer::Outcome::tooLarge, {}};
        return receivePieces(most, excess);
    }

    // The names of `atoms`, asked for all at once, as far as `most` bytes of
    // them go; an empty one for an atom the server does not know. None when
    // the read must end first.
    std::optional<std::vector<std::string>> names(const std::vector<xcb_atom_t>& atoms, std::size_t most)
    {
        PendingReplies pending{connection_, {}};
        pending.sequences.reserve(atoms.size());
        for (const xcb_atom_t atom : atoms)
            pending.sequences.push_back(xcb_get_atom_name(connection_, atom).sequence);
        std::vector<std::string> names;
        names.reserve(atoms.size());
        std::size_t bytes = 0;
        while (pending.next < pending.sequences.size()) {
            const auto name = wait_.reply<xcb_get_atom_name_reply_t>(pending.sequences[pending.next++]);
            if (!wait_.goesOn())
                return std::nullopt;
            const auto length = name ? static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())) : 0;
            if ((bytes += length) > most)
                break;
            names.emplace_back(name ? xcb_get_atom_name_name(name.get()) : "", length);
        }
        return names;
    }

private:
    // Whether `event` is the owner's answer to the request for `target` sent
    // as `askedAt`: the server numbers each event with the last request it
    // had carried out for this connection, so one from before the request is
    // an answer meant for a read before.
    bool answers(const xcb_generic_event_t& event, xcb_atom_t target, unsigned int askedAt) const
    {
        const auto& notice = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        return (event.response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
               static_cast<std::int32_t>(event.full_sequence - askedAt) >= 0 && notice.requestor == station_.window() &&
               notice.selection == selection_ && notice.target == target &&
               (notice.property == property_ || notice.property == XCB_ATOM_NONE);
    }

    // Takes the pieces of a form sent in pieces (INCR): taking its mark asked
    // for the first; an empty piece ends the form.
    Answer receivePieces(std::size_t most, Excess excess)
    {
        std::string bytes;
        // The form's size is not known: room for all the read may still keep,
        // which takes address space, and memory only as it fills, so that
        // the bytes are never copied to grow.
        bytes.reserve(most);
        while (const X11Owned<xcb_generic_event_t> event = wait_.nextEvent()) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || change->window != station_.window() ||
                change->atom != property_ || change->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            const std::size_t before = bytes.size();
            const Taken piece = take(bytes, most, excess);
            if (piece.outcome != Answer::Outcome::sent)
                return {piece.outcome, {}};
            // Gone already: the notice of a value that was taken before.
            if (piece.type == XCB_ATOM_NONE)
                continue;
            if (bytes.size() == before || (excess == Excess::cut && bytes.size() == most))
                return {Answer::Outcome::sent, std::move(bytes)};
        }
        return {Answer::Outcome::late, {}};
    }

    // Reads the window's property behind what `bytes` holds and deletes it,
    // which tells an owner sending in pieces to send the next. Where `bytes`
    // would pass `most`, the value is given up (tooLarge) before it is read
    // whole, or cut there.
    Taken take(std::string& bytes, std::size_t most, Excess excess)
    {
        const std::size_t start = bytes.size();
        for (std::uint32_t offset = 0;;) {
            const std::size_t room = most - bytes.size();
            // Never more than fits, but for a last unit that tells a longer
            // value from one that fits exactly.
            const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(propertyReadLength, room / 4 + 1));
            // The server deletes the property with the request that reads its
            // end.
            const auto part =
                wait_.reply<xcb_get_property_reply_t>(xcb_get_property(connection_, 1, station_.window(), property_,
                                                                       XCB_GET_PROPERTY_TYPE_ANY, offset, length)
                                                          .sequence);
            if (!part)
                return {wait_.goesOn() ? Answer::Outcome::sent : Answer::Outcome::late, XCB_ATOM_NONE};
            const auto received = static_cast<std::size_t>(xcb_get_property_value_length(part.get()));
            const auto* value = static_cast<const char*>(xcb_get_property_value(part.get()));
            if (received + part->bytes_after > room) {
                xcb_delete_property(connection_, station_.window(), property_);
                if (excess == Excess::givenUp) {
                    bytes.resize(start);
                    return {Answer::Outcome::tooLarge, part->type};
                }
                bytes.append(value, std::min(received, room));
                return {Answer::Outcome::sent, part->type};
            }
            // The value's size is known from its first part: room for it all.
            bytes.reserve(bytes.size() + received + part->bytes_after);
            bytes.append(value, received);
            if (part->bytes_after == 0 || received == 0)
                return {Answer::Outcome::sent, part->type};
            offset += static_cast<std::uint32_t>(received / 4);
        }
    }

    SelectionStation& station_;
    ReadWait& wait_;
    xcb_connection_t* const connection_;
    const std::uint32_t asOf_;
    const xcb_atom_t selection_;
    const xcb_atom_t property_;
};

// The targets of an owner's answer to TARGETS, each once, in its order,
// without None.
std::vector<xcb_atom_t> offeredTargets(const std::string& answer)
{
    std::unordered_set<xcb_atom_t> seen{XCB_ATOM_NONE};
    std::vector<xcb_atom_t> offered;
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= answer.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom = XCB_ATOM_NONE;
        std::memcpy(&atom, answer.data() + at, sizeof atom);
        if (seen.insert(atom).second)
            offered.push_back(atom);
    }
    return offered;
}

// Reads the forms of `selection`, or only its plain text.
SelectionRead readForms(Selection selection, std::uint32_t asOf, std::stop_token stop,
                        const SelectionReadBounds& bounds, bool textAlone)
{
    const Clock::time_point deadline = Clock::now() + bounds.time;
    const ObjectPool<SelectionStation>::Lease station = takeSelectionStation();
    ReadWait wait(station->connection(), deadline, std::move(stop));
    SelectionTransfer transfer(*station, wait, selection, asOf);
    SelectionRead read;
    // The bytes the read keeps: the owner's targets, their names and the
    // forms received.
    std::size_t kept = 0;
    const auto room = [&] { return bounds.bytes - std::min(kept, bounds.bytes); };

    const Answer targets =
        transfer.ask(station->targets(), std::min(selectionTargetsLimit * sizeof(xcb_atom_t), room()), Excess::cut);
    if (targets.outcome == Answer::Outcome::late) {
        read.formsUnknown = true;
        return read;
    }
    kept += targets.bytes.size();
    const std::vector<xcb_atom_t> offered = offeredTargets(targets.bytes);
    const std::optional<std::vector<std::string>> names = transfer.names(offered, room());
    if (!names) {
        read.formsUnknown = true;
        return read;
    }
    std::unordered_map<std::string_view, xcb_atom_t> atoms;
    for (std::size_t i = 0; i < names->size(); ++i) {
        kept += (*names)[i].size();
        atoms.emplace((*names)[i], offered[i]);
    }

    std::vector<SelectionForm> forms = selectionForms(*names);
    if (textAlone)
        std::erase_if(forms, [](const SelectionForm& form) { return form.type != "text/plain"; });
    bool late = false;
    for (const SelectionForm& form : forms) {
        if (!late) {
            Answer answer = transfer.ask(atoms.at(form.target), room(), Excess::givenUp);
            late = answer.outcome == Answer::Outcome::late;
            // A form refused, or sent empty, is none the owner holds.
            if (answer.outcome == Answer::Outcome::sent) {
                std::string bytes = formBytes(form, std::move(answer.bytes));
                // Latin-1 text grows on its way to UTF-8.
                if (bytes.size() > room()) {
                    answer.outcome = Answer::Outcome::tooLarge;
                } else if (!bytes.empty()) {
                    kept += bytes.size();
                    read.items.push_back({form.type, std::move(bytes)});
                }
            }
            if (answer.outcome == Answer::Outcome::tooLarge)
                read.tooLarge.push_back(form.type);
        }
        // Once the read has to end no form is asked for any more.
        if (late)
            read.givenUp.push_back(form.type);
    }
    return read;
}

} // namespace

SelectionRead readSelection(Selection selection, std::uint32_t asOf, std::stop_token stop,
                            const SelectionReadBounds& bounds)
{
    return readForms(selection, asOf, std::move(stop), bounds, false);
}

std::optional<std::string> readSelectionText(Selection selection, std::stop_token stop,
                                             const SelectionReadBounds& bounds)
{
    SelectionRead text = readForms(selection, XCB_CURRENT_TIME, std::move(stop), bounds, true);
    if (text.items.empty())
        return std::nullopt;
    return std::move(text.items.front().data);
}

} // namespace Platform
