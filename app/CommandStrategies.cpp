// strategies: lists the measurement strategy registry.
#include <fmt/format.h>

#include "XCommand.h"
#include "XMeasurementStrategyRegistryProtocol.h"
#include "XMeasuringTask.h"
#include "XStrategyChoice.h"

namespace {

int RunStrategies(XCommandContext&) {
    const std::vector<XMeasurementStrategyProtocol*> strategies = XMeasuringTask::GetRegistry().ListStrategies();
    // Starts at the heading's length, so the column is never narrower than its heading. It then
    // widens to the longest description of any strategy.
    size_t width = std::string("Supported source data").size();
    for (const XMeasurementStrategyProtocol* strategy : strategies)
        width = std::max(width, DescribeSourceData(strategy->GetSupportedSourceData()).size());
    // The nested "{}" after "<" takes `width` as a run-time width, so the source-data column lines
    // up with the rows below.
    fmt::print("{:>4}  {:<10}  {:<{}}  {:<8}  {}\n", "ID", "Flags", "Supported source data", width, "Requires",
               "Name");
    for (const XMeasurementStrategyProtocol* strategy : strategies)
        fmt::print("{:>4}  0x{:08X}  {:<{}}  {:<8}  {}\n", strategy->GetID(), strategy->GetSupportedSourceData(),
                   DescribeSourceData(strategy->GetSupportedSourceData()), width,
                   DescribeSourceData(strategy->GetRequiredSourceData()), strategy->GetName().ToUTF8());
    return 0;
}

const XCommand gStrategies("strategies",
                           "list the measurement strategies (ID, source-data flags, required data, name)",
                           [](CLI::App& command) -> XCommandRun {
                               command.footer("\nExample:\n  legacy-measurements strategies\n"
                                              "The IDs and names are what --strategies of measure and find-objects "
                                              "take.");
                               // No options to declare, so the run function is RunStrategies
                               // itself.
                               return RunStrategies;
                           });

}  // namespace
