#include "tags/id3v2/date_upgrade.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace tw::id3v2 {

namespace {

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view two_digits) { return (two_digits[0] - '0') * 10 + (two_digits[1] - '0'); }

bool valid_year(std::string_view s) { return s.size() == 4 && all_digits(s); }

// TDAT: day then month.
bool valid_day_month(std::string_view s) {
    if (s.size() != 4 || !all_digits(s)) return false;
    int day = number(s.substr(0, 2)), month = number(s.substr(2, 2));
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// TIME: hours then minutes.
bool valid_hour_minute(std::string_view s) {
    return s.size() == 4 && all_digits(s) && number(s.substr(0, 2)) <= 23 && number(s.substr(2, 2)) <= 59;
}

// An ID3v2.4 timestamp: yyyy, yyyy-MM, yyyy-MM-dd, yyyy-MM-ddTHH,
// yyyy-MM-ddTHH:mm or yyyy-MM-ddTHH:mm:ss.
bool valid_timestamp(std::string_view s) {
    static constexpr std::string_view kShape = "0000-00-00T00:00:00";
    static constexpr std::size_t kLengths[] = {4, 7, 10, 13, 16, 19};
    if (std::find(std::begin(kLengths), std::end(kLengths), s.size()) == std::end(kLengths)) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool digit = kShape[i] == '0';
        if (digit ? !(s[i] >= '0' && s[i] <= '9') : s[i] != kShape[i]) return false;
    }
    return true;
}

std::vector<Frame>::iterator find_id(std::vector<Frame>& frames, std::string_view id) {
    return std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.id == id; });
}

// Latin-1 text: the timestamp is plain ASCII.
TextContent timestamp_text(std::string timestamp) { return TextContent{TextEncoding::latin1, std::move(timestamp)}; }

}  // namespace

void upgrade_v23_dates(std::vector<Frame>& frames) {
    if (find_id(frames, "TDRC") != frames.end()) return;
    auto year = find_id(frames, "TYER");
    std::optional<std::string> timestamp;
    bool rebuilt = false;
    std::vector<std::string_view> merged;

    if (year != frames.end()) {
        auto year_text = first_text_value(*year);
        if (year_text && valid_year(*year_text)) {
            year->id = "TDRC";  // kept as read when nothing joins it
            timestamp = *year_text;
            auto date = find_id(frames, "TDAT");
            auto date_text = date != frames.end() ? first_text_value(*date) : std::nullopt;
            if (date_text && valid_day_month(*date_text)) {
                *timestamp += "-" + date_text->substr(2, 2) + "-" + date_text->substr(0, 2);
                merged.push_back("TDAT");
                auto time = find_id(frames, "TIME");
                auto time_text = time != frames.end() ? first_text_value(*time) : std::nullopt;
                if (time_text && valid_hour_minute(*time_text)) {
                    *timestamp += "T" + time_text->substr(0, 2) + ":" + time_text->substr(2, 2);
                    merged.push_back("TIME");
                }
                rebuilt = true;
            }
        }
    }

    auto dates = find_id(frames, "TRDA");
    auto dates_text = dates != frames.end() ? first_text_value(*dates) : std::nullopt;
    if (dates_text && valid_timestamp(*dates_text) && (year == frames.end() || timestamp)) {
        if (!timestamp) {
            // No year frame: the recording dates alone give the timestamp.
            Frame tdrc{"TDRC", dates->flags, timestamp_text(*dates_text)};
            *dates = std::move(tdrc);
            return;
        }
        if (dates_text->starts_with(*timestamp) || timestamp->starts_with(*dates_text)) {
            if (dates_text->size() > timestamp->size()) {
                timestamp = *dates_text;
                rebuilt = true;
            }
            merged.push_back("TRDA");
        }
    }

    if (rebuilt) {
        year->content = timestamp_text(*timestamp);
        year->body_as_read.reset();
    }
    for (std::string_view id : merged) frames.erase(find_id(frames, id));
}

}  // namespace tw::id3v2
