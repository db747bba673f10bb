#include "tags/id3v2/frame_ids.h"

#include <array>
#include <utility>

namespace tw::id3v2 {

namespace {
using Pair = std::pair<std::string_view, std::string_view>;

constexpr std::array kV22 = {
    Pair{"BUF", "RBUF"},
    Pair{"CNT", "PCNT"},
    Pair{"COM", "COMM"},
    Pair{"CRA", "AENC"},
    Pair{"ETC", "ETCO"},
    Pair{"GEO", "GEOB"},
    Pair{"IPL", "TIPL"},
    Pair{"LNK", "LINK"},
    Pair{"MCI", "MCDI"},
    Pair{"MLL", "MLLT"},
    Pair{"PIC", "APIC"},
    Pair{"POP", "POPM"},
    Pair{"REV", "RVRB"},
    Pair{"SLT", "SYLT"},
    Pair{"STC", "SYTC"},
    Pair{"TAL", "TALB"},
    Pair{"TBP", "TBPM"},
    Pair{"TCM", "TCOM"},
    Pair{"TCO", "TCON"},
    Pair{"TCR", "TCOP"},
    Pair{"TDY", "TDLY"},
    Pair{"TEN", "TENC"},
    Pair{"TFT", "TFLT"},
    Pair{"TKE", "TKEY"},
    Pair{"TLA", "TLAN"},
    Pair{"TLE", "TLEN"},
    Pair{"TMT", "TMED"},
    Pair{"TOA", "TOPE"},
    Pair{"TOF", "TOFN"},
    Pair{"TOL", "TOLY"},
    Pair{"TOR", "TDOR"},
    Pair{"TOT", "TOAL"},
    Pair{"TP1", "TPE1"},
    Pair{"TP2", "TPE2"},
    Pair{"TP3", "TPE3"},
    Pair{"TP4", "TPE4"},
    Pair{"TPA", "TPOS"},
    Pair{"TPB", "TPUB"},
    Pair{"TRC", "TSRC"},
    Pair{"TRK", "TRCK"},
    Pair{"TSS", "TSSE"},
    Pair{"TT1", "TIT1"},
    Pair{"TT2", "TIT2"},
    Pair{"TT3", "TIT3"},
    Pair{"TXT", "TEXT"},
    Pair{"TXX", "TXXX"},
    Pair{"TYE", "TYER"},
    Pair{"UFI", "UFID"},
    Pair{"ULT", "USLT"},
    Pair{"WAF", "WOAF"},
    Pair{"WAR", "WOAR"},
    Pair{"WAS", "WOAS"},
    Pair{"WCM", "WCOM"},
    Pair{"WCP", "WCOP"},
    Pair{"WPB", "WPUB"},
    Pair{"WXX", "WXXX"},
    Pair{"TCP", "TCMP"},
    Pair{"TST", "TSOT"},
    Pair{"TSP", "TSOP"},
    Pair{"TSA", "TSOA"},
    Pair{"TS2", "TSO2"},
    Pair{"TSC", "TSOC"},
    Pair{"GP1", "GRP1"},
    Pair{"MVN", "MVNM"},
    Pair{"MVI", "MVIN"},
    // The date frames keep their ID3v2.3 names until upgrade_v23_dates joins them.
    Pair{"TDA", "TDAT"},
    Pair{"TIM", "TIME"},
    Pair{"TRD", "TRDA"},
};

// TYER becomes TDRC in upgrade_v23_dates, together with TDAT, TIME and TRDA.
constexpr std::array kV23 = {Pair{"TORY", "TDOR"}, Pair{"IPLS", "TIPL"}};
}  // namespace

std::optional<std::string> upgrade_v22_id(std::string_view id) {
    for (auto [old_id, new_id] : kV22)
        if (old_id == id) return std::string(new_id);
    return std::nullopt;
}

std::string upgrade_v23_id(std::string_view id) {
    for (auto [old_id, new_id] : kV23)
        if (old_id == id) return std::string(new_id);
    return std::string(id);
}

}  // namespace tw::id3v2
