// Each scenario under tests/data/scenarios is run and its report compared, byte for byte, with
// the golden file beside it. TARVELLO_UPDATE_GOLDEN=1 writes the golden files instead; read
// every changed one against what the program should do before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden_scenarios.h"
#include "read/tour.h"
#include "tell/run_and_tell.h"

namespace tarvello::simtool {
namespace {

const std::filesystem::path kScenarios =
    std::filesystem::path(TARVELLO_SOURCE_DIR) / "tests" / "data" / "scenarios";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The scenarios in the folder now, and the golden reports there, each without its ending.
struct Folder {
    std::vector<std::string> scenarios;
    std::vector<std::string> reports;
};

Folder folderNow() {
    Folder folder;
    for (const auto& entry : std::filesystem::directory_iterator(kScenarios)) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".report.json")) {
            folder.reports.push_back(file.substr(0, file.size() - 12));
        } else if (file.ends_with(".json")) {
            folder.scenarios.push_back(file.substr(0, file.size() - 5));
        }
    }
    std::sort(folder.scenarios.begin(), folder.scenarios.end());
    std::sort(folder.reports.begin(), folder.reports.end());
    return folder;
}

std::vector<std::string> builtScenarios() {
    return {kGoldenScenarios.begin(), kGoldenScenarios.end()};
}

std::string reportOf(const std::string& scenarioText) {
    const RunResult result =
        runScenario(nlohmann::json::parse(scenarioText), {}, "golden", nullptr);
    EXPECT_EQ(result.error, "");
    return result.report.dump(2) + "\n";
}

std::vector<std::string> lines(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(stream, line);) all.push_back(line);
    return all;
}

// The first line where the two differ, so a failure says where to look.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    const auto golden = lines(expected);
    const auto now = lines(actual);
    for (std::size_t i = 0; i < std::max(golden.size(), now.size()); ++i) {
        const std::string left = i < golden.size() ? golden[i] : "(end)";
        const std::string right = i < now.size() ? now[i] : "(end)";
        if (left != right) {
            return "line " + std::to_string(i + 1) + ": golden " + left + ", now " + right;
        }
    }
    return "";
}

class ScenarioGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioGolden, ReportMatchesTheGoldenFile) {
    const std::filesystem::path scenario = kScenarios / (GetParam() + ".json");
    ASSERT_TRUE(std::filesystem::exists(scenario)) << scenario << " is gone: build again";
    const std::filesystem::path golden = kScenarios / (GetParam() + ".report.json");
    const std::string report = reportOf(readFile(kScenarios / (GetParam() + ".json")));
    if (std::getenv("TARVELLO_UPDATE_GOLDEN")) {
        std::ofstream(golden) << report;
        return;
    }
    const std::string expected = readFile(golden);
    EXPECT_TRUE(report == expected) << golden << " differs at " << firstDifference(expected, report)
                                    << "\n(TARVELLO_UPDATE_GOLDEN=1 rewrites it)";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioGolden, ::testing::ValuesIn(builtScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The build lists the folder; a scenario added or removed since then, or a golden report left
// without its scenario, would otherwise go untested or pass unseen.
TEST(ScenarioFolder, IsWhatTheBuildListedAndEveryReportHasItsScenario) {
    const Folder folder = folderNow();
    EXPECT_EQ(folder.scenarios, builtScenarios()) << "the scenarios changed: build again";
    for (const std::string& report : folder.reports) {
        EXPECT_TRUE(std::binary_search(folder.scenarios.begin(), folder.scenarios.end(), report))
            << report << ".report.json has no scenario";
    }
}

TEST(Tour, TheBuiltInTourIsTheTourFile) {
    EXPECT_EQ(builtInTour(), readFile(kScenarios / "tour.json"));
}

// A run leaves nothing behind that the next one could see.
TEST(Tour, TwoRunsInOneProcessGiveTheSameReport) {
    EXPECT_EQ(reportOf(builtInTour()), reportOf(builtInTour()));
}

}  // namespace
}  // namespace tarvello::simtool
