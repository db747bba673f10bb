#include "tags/ape_tag.h"

#include <algorithm>
#include <limits>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"

namespace tw {
namespace {

constexpr std::string_view kPreamble = "APETAGEX";

// Flags of the header and footer.
constexpr std::uint32_t kHasHeader = 0x8000'0000;
constexpr std::uint32_t kIsHeader = 0x2000'0000;
constexpr std::uint32_t kReadOnly = 0x0000'0001;

// Value size, flags, and at least a key terminator.
constexpr std::uint64_t kMinItemSize = 9;
constexpr std::size_t kMinKeySize = 2, kMaxKeySize = 255;

// The fields shared by header and footer. `size` counts items + footer.
struct ApeFrame {
    std::uint32_t version = 0;
    std::uint32_t size = 0;
    std::uint32_t item_count = 0;
    std::uint32_t flags = 0;

    bool has_header() const { return (flags & kHasHeader) != 0; }
    bool is_header() const { return (flags & kIsHeader) != 0; }
    std::uint64_t items_size() const { return std::uint64_t{size} - kApeFrameSize; }
    std::uint64_t total_size() const { return std::uint64_t{size} + (has_header() ? kApeFrameSize : 0); }
};

// None when the 32 bytes do not start with the preamble. (Headers and footers
// differ only in their flags; callers check which one they got.)
Result<std::optional<ApeFrame>> read_frame(ByteView bytes) {
    ByteReader reader(bytes);
    auto preamble = TW_TRY(reader.bytes(kPreamble.size()));
    if (!starts_with(preamble, kPreamble)) return std::optional<ApeFrame>{};
    ApeFrame frame;
    frame.version = TW_TRY(reader.le32());
    frame.size = TW_TRY(reader.le32());
    frame.item_count = TW_TRY(reader.le32());
    frame.flags = TW_TRY(reader.le32());
    TW_CHECK(reader.skip(8));  // reserved
    return std::optional<ApeFrame>{frame};
}

// The footer's sizes against the `room` available before its end.
Result<void> check_frame(const ApeFrame& footer, std::uint64_t room) {
    if (footer.size < kApeFrameSize || footer.total_size() > room) return fail(ErrorKind::truncated, kInvalidSize);
    if (std::uint64_t{footer.item_count} * kMinItemSize > footer.items_size())
        return fail(ErrorKind::truncated, kInvalidSize);
    return {};
}

Result<ApeItem> read_item(ByteReader& items) {
    std::uint32_t value_size = TW_TRY(items.le32());
    std::uint32_t flags = TW_TRY(items.le32());

    // The key runs to a zero byte that must lie inside the items area.
    ByteView rest = items.rest();
    auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (zero == rest.end()) return fail(ErrorKind::truncated, kInvalidSize);
    std::string key = TW_TRY(items.text(static_cast<std::uint64_t>(zero - rest.begin())));
    TW_CHECK(items.skip(1));
    if (!is_valid_ape_key(key)) return fail(kNotATag);

    ApeItem item;
    item.key = std::move(key);
    item.read_only = (flags & 1) != 0;
    // Kind 3 is reserved; its value is opaque bytes all the same.
    std::uint32_t kind = (flags >> 1) & 3;
    item.kind = kind == 0 ? ApeItem::Kind::text : kind == 2 ? ApeItem::Kind::locator : ApeItem::Kind::binary;
    ByteView value = TW_TRY(items.bytes(value_size));
    item.value.assign(value.begin(), value.end());
    return item;
}

Result<std::uint32_t> to_u32(std::uint64_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max()) return fail(kTooMuchData);
    return static_cast<std::uint32_t>(n);
}

void put_frame(Bytes& out, const ApeFrame& frame) {
    append(out, kPreamble);
    put_le32(out, frame.version);
    put_le32(out, frame.size);
    put_le32(out, frame.item_count);
    put_le32(out, frame.flags);
    out.insert(out.end(), std::size_t{8}, std::uint8_t{0});  // reserved
}

}  // namespace

bool is_valid_ape_key(std::string_view key) {
    return key.size() >= kMinKeySize && key.size() <= kMaxKeySize &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

Result<std::optional<ApeLocation>> locate_ape_tag(const ByteSource& src, std::uint64_t end) {
    if (end > src.size()) return fail(ErrorKind::truncated, kInvalidSize);
    if (end < kApeFrameSize) return std::optional<ApeLocation>{};
    Bytes footer_bytes = TW_TRY(src.read_exact(end - kApeFrameSize, kApeFrameSize, kInvalidSize));
    auto footer = TW_TRY(read_frame(footer_bytes));
    // A header here would belong to a tag without a footer: not looked for.
    if (!footer || footer->is_header()) return std::optional<ApeLocation>{};
    TW_CHECK(check_frame(*footer, end));

    ApeLocation location{end - footer->total_size(), footer->total_size()};
    if (footer->has_header()) {
        Bytes header_bytes = TW_TRY(src.read_exact(location.start, kApeFrameSize, kInvalidSize));
        auto header = TW_TRY(read_frame(header_bytes));
        if (!header) return fail(kNotATag);
    }
    return std::optional<ApeLocation>{location};
}

Result<ApeTag> parse_ape_tag(ByteView whole_tag) {
    if (whole_tag.size() < kApeFrameSize) return fail(kNotATag);
    ByteReader reader(whole_tag);
    TW_CHECK(reader.seek(whole_tag.size() - kApeFrameSize));
    ByteView footer_bytes = TW_TRY(reader.bytes(kApeFrameSize));
    auto footer = TW_TRY(read_frame(footer_bytes));
    if (!footer || footer->is_header()) return fail(kNotATag);
    TW_CHECK(check_frame(*footer, whole_tag.size()));
    // The caller hands over exactly the tag, as located.
    if (footer->total_size() != whole_tag.size()) return fail(ErrorKind::truncated, kInvalidSize);

    TW_CHECK(reader.seek(0));
    if (footer->has_header()) {
        ByteView header_bytes = TW_TRY(reader.bytes(kApeFrameSize));
        auto header = TW_TRY(read_frame(header_bytes));
        if (!header) return fail(kNotATag);
    }
    ByteView items_area = TW_TRY(reader.bytes(footer->items_size()));
    ByteReader items(items_area);

    ApeTag tag;
    tag.version = footer->version;
    tag.read_only = (footer->flags & kReadOnly) != 0;
    // A count larger than what the area holds ends at the area's end; items
    // past the count are not part of the tag.
    for (std::uint32_t i = 0; i < footer->item_count && !items.at_end(); ++i) {
        tag.items.push_back(TW_TRY(read_item(items)));
    }
    return tag;
}

Result<Bytes> render_ape_tag(const ApeTag& tag) {
    Bytes items;
    for (const ApeItem& item : tag.items) {
        if (!is_valid_ape_key(item.key)) return fail(invalid_ape_key(item.key));
        put_le32(items, TW_TRY(to_u32(item.value.size())));
        put_le32(items, (item.read_only ? 1u : 0u) | (std::uint32_t{static_cast<std::uint8_t>(item.kind)} << 1));
        append(items, item.key);
        items.push_back(0);
        append(items, item.value);
    }

    ApeFrame frame;
    frame.version = 2000;
    frame.size = TW_TRY(to_u32(std::uint64_t{items.size()} + kApeFrameSize));
    frame.item_count = TW_TRY(to_u32(tag.items.size()));
    std::uint32_t read_only = tag.read_only ? kReadOnly : 0;

    Bytes out;
    out.reserve(items.size() + 2 * kApeFrameSize);
    frame.flags = kHasHeader | kIsHeader | read_only;
    put_frame(out, frame);
    append(out, items);
    frame.flags = kHasHeader | read_only;
    put_frame(out, frame);
    return out;
}

}  // namespace tw
