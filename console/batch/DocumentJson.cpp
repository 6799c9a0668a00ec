#include "console/batch/DocumentJson.h"

#include <array>
#include <cstdio>
#include <utility>

namespace console::batch {
namespace {

using store::ReportCategory;

constexpr std::array<std::pair<ReportCategory, const char*>, store::kCategoryCount> kCategoryKeys = {{
    {ReportCategory::Header, "header"},
    {ReportCategory::AdapterSlot, "adapter_slot"},
    {ReportCategory::Domain, "domain"},
    {ReportCategory::TcpIp, "tcpip"},
    {ReportCategory::Ping, "ping"},
    {ReportCategory::Storage, "storage"},
    {ReportCategory::SystemSoftware, "system_software"},
}};

void AppendString(std::string& json, std::u16string_view text) {
    json += '"';
    for (const char16_t unit : text) {
        if (unit == u'"' || unit == u'\\') {
            json += '\\';
            json += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit < 0x7F) {
            json += static_cast<char>(unit);
        } else {
            std::array<char, 8> escape{};
            std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(unit));
            json += escape.data();
        }
    }
    json += '"';
}

void AppendLines(std::string& json, const store::ReportLines& lines) {
    json += '[';
    for (std::size_t i = 0; i < lines.size(); ++i) {
        json += i == 0 ? "" : ", ";
        AppendString(json, lines[i]);
    }
    json += ']';
}

} // namespace

const char* VerdictName(store::Verdict verdict) {
    switch (verdict) {
    case store::Verdict::Pass:
        return "PASS";
    case store::Verdict::Warn:
        return "WARN";
    case store::Verdict::Fail:
        return "FAIL";
    }
    return "FAIL";
}

std::string DocumentJson(const store::CMDIEXAMPLEDoc& document, const std::u16string& configurationName,
                         const store::VerdictWords& words) {
    std::string json = "{\n";
    json += "  \"configuration\": " + std::to_string(document.configuration) + ",\n";
    json += "  \"configuration_name\": ";
    AppendString(json, configurationName);
    json += ",\n  \"node_count\": " + std::to_string(document.nodeCount) + ",\n";
    json +=
        std::string("  \"status\": \"") + VerdictName(store::ConfigurationVerdict(document, words)) + "\",\n";
    json += "  \"nodes\": [\n";
    for (const int node : {1, 2}) {
        json += "    {\n      \"number\": " + std::to_string(node) + ",\n      \"net_status\": ";
        AppendString(json, document.NetStatus(node));
        json += std::string(",\n      \"status\": \"") +
                VerdictName(store::NodeVerdict(document, node, words)) + "\",\n      \"categories\": {\n";
        for (std::size_t i = 0; i < kCategoryKeys.size(); ++i) {
            json += std::string("        \"") + kCategoryKeys[i].second + "\": ";
            AppendLines(json, document.Lines(node, kCategoryKeys[i].first));
            json += i + 1 < kCategoryKeys.size() ? ",\n" : "\n";
        }
        json += node == 1 ? "      }\n    },\n" : "      }\n    }\n";
    }
    json += "  ]\n}\n";
    return json;
}

} // namespace console::batch
