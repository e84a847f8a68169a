// recolour: gives chosen objects of a session contrasting, rainbow or one
// custom colour, as one undo step (what the view's colour dialog does).
#include <fmt/format.h>
#include <optional>

#include "XCommand.h"
#include "XException.h"
#include "XMeasurementSessionsProtocol.h"
#include "XModuleServices.h"
#include "XSessionEditingProtocol.h"
#include "XRowList.h"
#include "XSessionResolver.h"
#include "XTableView.h"

namespace {

// Filled by CLI11 while the command line is parsed. The option group allows exactly one of the
// three colourings. RunRecolour reads only `rainbow` and `colour`, and falls back to contrasting
// when neither is set.
struct Options {
    std::string session;
    std::string rows;
    bool contrasting = false;
    bool rainbow = false;
    std::string colour;
};

// "#RRGGBB" (hex digits in either case), opaque.
XARGB32Colour ParseColour(const std::string& text) {
    // Maps one hex digit to 0–15 in either case, and anything else to -1. The checks and the byte
    // assembly below rely on that -1.
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Accepts only exactly seven characters: a '#' then six hex digits. The loop stops at the
    // first bad digit, and any failure throws kErrBadArgument quoting the text.
    bool good = text.size() == 7 && text[0] == '#';
    for (size_t i = 1; good && i < text.size(); ++i) good = digit(text[i]) >= 0;
    if (!good) throw XException(kErrBadArgument, XString(fmt::format("\"{}\" is not a colour #RRGGBB", text)));
    // Joins the high and low digit at `at` and `at + 1`. For "#FF8000", byte(3) = 8*16 + 0 = 128,
    // so the result is XARGB32Colour(255, 255, 128, 0), with alpha 255 given first.
    auto byte = [&](size_t at) { return UInt8(digit(text[at]) * 16 + digit(text[at + 1])); };
    return XARGB32Colour(255, byte(1), byte(3), byte(5));
}

int RunRecolour(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    // Turns the session argument, an ID or a unique name, into the session's ID.
    const UInt32 session = ResolveSession(db, options.session);
    const XMeasurementSessionsProtocol& sessions = XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions");
    const size_t count = sessions.GetObjectCount(session);
    // The object count bounds the row list, so indices refer to objects of this session.
    std::vector<UInt32> rows = ParseRowList(options.rows, UInt32(count));

    using Colouring = XSessionEditingProtocol::Colouring;
    // Contrasting is the default, kept when neither --rainbow nor --colour was given. `custom` is
    // only meaningful for kCustom.
    Colouring colouring = Colouring::kContrasting;
    XARGB32Colour custom;
    const char* how = "contrasting";
    // The rainbow runs down the objects table as the view shows it.
    std::optional<XTableView> table;
    if (options.rainbow) {
        colouring = Colouring::kRainbow;
        how = "rainbow";
        // The table view is built only for rainbow. Otherwise the callback below answers -1 for
        // every object.
        table.emplace(session, XTableView::View::kObjects);
    } else if (!options.colour.empty()) {
        colouring = Colouring::kCustom;
        custom = ParseColour(options.colour);
        how = "custom";
    }
    // The returned row list replaces the requested one, and it is what the report below prints.
    // The callback gives an object's row in the objects table as displayed, so the rainbow follows
    // the view's order.
    rows = XModuleServices::Get<XSessionEditingProtocol>("the session operations")
               .RecolourObjects(session, std::move(rows), colouring, custom, [&](UInt32 object) {
                   return table ? table->GetTable().GetDisplayRow(object) : -1;
               });

    // The objects are read after the change, so the colours printed are the new ones. `at` throws
    // if a returned row lies outside the session's objects.
    const std::vector<XMeasurementSessionsProtocol::ObjectInfo> changed = sessions.GetObjects(session);
    fmt::print("Recoloured {} objects of session {} \"{}\" ({}):\n", rows.size(), session,
               sessions.GetSessionName(session).ToUTF8(), how);
    fmt::print("     Row       ID  Colour   Alpha  Name\n");
    for (UInt32 row : rows) {
        const XMeasurementSessionsProtocol::ObjectInfo& object = changed.at(row);
        const XARGB32Colour& colour = object.itsColour;
        // The hex shows only red, green and blue, so alpha gets its own column. Contrasting gives
        // 127, and custom gives 255.
        fmt::print("{:>8} {:>8}  #{:02X}{:02X}{:02X} {:>6}  \"{}\"\n", row, object.itsID, colour.GetRed(),
                   colour.GetGreen(), colour.GetBlue(), colour.GetAlpha(), object.itsName.ToUTF8());
    }
    return 0;
}

const XCommand gRecolour(
    "recolour", "give objects of a session contrasting, rainbow or one custom colour (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        // Shared so that the options CLI11 writes into during parsing are still alive when the run
        // function, which captures this pointer, executes later.
        auto options = std::make_shared<Options>();
        command.add_option("session", options->session, "the session's ID or unique name")
            ->required()
            ->type_name("SESSION");
        command.add_option("--rows", options->rows, "the objects' indices in the session, e.g. 0,2,5-7")
            ->required()
            ->type_name("LIST");
        CLI::Option_group* group = command.add_option_group("colouring", "the new colours");
        group->add_flag("--contrasting", options->contrasting,
                        "each object's default colour (by tracking ID, else ID; alpha 127)");
        group->add_flag("--rainbow", options->rainbow,
                        "from red (650 nm) towards blue (450 nm), in the objects table's row order");
        group->add_option("--colour", options->colour, "one opaque colour for all")->type_name("#RRGGBB");
        // Exactly one option of the group must be given: none or two is a parse error.
        group->require_option(1);
        command.footer("\nExamples:\n  legacy-measurements recolour Nuclei --rows 0-9 --rainbow\n"
                       "  legacy-measurements recolour Nuclei --rows 2 --colour '#FF8000'");
        return [options](XCommandContext& context) { return RunRecolour(*options, context); };
    });

}  // namespace
