// import: brings an image file into the library as an image sample with its
// calibration, as one undo step.
#include <cstdio>
#include <optional>
#include <string_view>
#include <fmt/format.h>

#include "XAsciiText.h"
#include "XCommand.h"
#include "XDBGetSample.h"
#include "XException.h"
#include "XImageImporter.h"
#include "XNameArgument.h"

namespace {

// intervalOption records the registered --interval option. This lets RunImport ask whether the
// option was given at all, rather than testing the text for emptiness.
struct Options {
    std::string image;
    std::string name;
    std::string calibration;
    std::string interval;
    CLI::Option* intervalOption = nullptr;
};

// "X,Y,Z": three numbers of micrometres per voxel, each with a decimal point.
void ParseCalibration(const std::string& text, XImageImporter::Options& options) {
    // Each axis stays empty until a number is read for it. Any break therefore leaves at least one
    // axis empty, and the single check below reports it.
    std::optional<double> values[3];
    std::string_view rest = text;
    for (int axis = 0; axis < 3; ++axis) {
        // Only the first two pieces end at a comma; the third takes the whole rest. For
        // "0.2,0.2,0.5" the pieces are "0.2", "0.2" and "0.5". For "0.2,0.2" the second search
        // finds no comma, the loop stops and the throw follows.
        const size_t comma = axis < 2 ? rest.find(',') : std::string_view::npos;
        if (axis < 2 && comma == std::string_view::npos) break;
        std::string_view piece = rest.substr(0, comma);
        while (!piece.empty() && XAsciiText::IsSpace(piece.front())) piece.remove_prefix(1);
        values[axis] = XAsciiText::ParseDouble(piece);
        if (!values[axis]) break;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (!values[0] || !values[1] || !values[2])
        throw XException(kErrBadArgument, XString::FromUTF8(fmt::format(
                                              "--calibration \"{}\" is not three numbers X,Y,Z", text)));
    // The calibration is written into the import options only after all three values have parsed,
    // so a failed parse leaves them untouched.
    for (int axis = 0; axis < 3; ++axis) options.itsCalibration[axis] = *values[axis];
}

std::string DescribeImage(const XImageSample& image) {
    std::vector<std::string> channels;
    for (const XString& name : image.GetChannelNames()) channels.push_back(name.ToUTF8());
    double x, y, z;
    // GetCalibration fills x, y and z by reference.
    image.GetCalibration(x, y, z);
    const UInt32 timepoints = image.GetTimepointCount();
    std::string text = fmt::format("{} x {} x {} voxels, {} channel{} ({}), {} timepoint{}, {:g} x {:g} x {:g} "
                                   "\xC2\xB5m per voxel",
                                   image.GetSizeX(), image.GetSizeY(), image.GetSizeZ(), channels.size(),
                                   channels.size() == 1 ? "" : "s", fmt::join(channels, ", "), timepoints,
                                   timepoints == 1 ? "" : "s", x, y, z);
    // The interval is shown only when there are two timepoints to measure it from. It is the ticks
    // between timepoints 1 and 2, divided by the ticks per second; a single timepoint has no
    // interval.
    if (timepoints > 1)
        text += fmt::format(", {:g} s between timepoints",
                            double(image.GetTimepointTime(2).GetTicks() - image.GetTimepointTime(1).GetTicks()) /
                                double(XTime::kOneSecond));
    return text;
}

int RunImport(const Options& options, XCommandContext& context) {
    // Unlike the commands that measure, import makes the library when it does not exist yet.
    XSampleDB& db = context.OpenLibrary(XOpenMode::kOpenOrCreate);
    XImageImporter::Options import;
    import.itsName = XNameArgument::Choose(options.name, std::filesystem::path(options.image).filename().string());
    if (!options.calibration.empty()) ParseCalibration(options.calibration, import);
    // intervalOption is set when the command is registered, so it exists whenever RunImport runs.
    // --interval is parsed only when it was given; otherwise the file's own interval stays.
    if (options.intervalOption->count())
        import.itsFrameInterval = XCommand::ParseNumber(options.interval, "--interval");
    // The import returns the new sample's ID. The sample is then read back from the library, so
    // the printed description reflects what was stored.
    const UInt32 id = XImageImporter::Import(std::filesystem::path(options.image), import, &db);
    XDBGetSample<XImageSample> image(id, 0, &db);
    fmt::print("Imported image sample {} \"{}\": {}\n", id, image->GetName().ToUTF8(), DescribeImage(*image));
    return 0;
}

const XCommand gImport("import", "bring a TIFF image into the library as an image sample (one undo step)",
                       [](CLI::App& command) -> XCommandRun {
                           // Shared so that the fields add_option binds by reference outlive this
                           // factory and reach RunImport.
                           auto options = std::make_shared<Options>();
                           command.add_option("image", options->image,
                                              "the image file: TIFF, ImageJ hyperstack or OME-TIFF")
                               ->required()
                               ->type_name("IMAGE");
                           command.add_option("--name", options->name, "the sample's name (default: the file's name)")
                               ->type_name("NAME");
                           command.add_option("--calibration", options->calibration,
                                              "micrometres per voxel along x, y and z (default: the file's)")
                               ->type_name("X,Y,Z");
                           options->intervalOption = command.add_option("--interval", options->interval,
                                              "seconds between timepoints (default: the file's)")
                               ->type_name("SECONDS");
                           command.footer("\nExample:\n  legacy-measurements import cells.tif --name \"Cells 1\" "
                                          "--calibration 0.2,0.2,0.5 --interval 30\n"
                                          "The library (--library FILE, or measurements.lmlib here) is made when it "
                                          "does not exist yet.");
                           return [options](XCommandContext& context) { return RunImport(*options, context); };
                       });

}  // namespace
