/*
 * Turns a worker's answers into bytes for the pipe and back. EncodeFleetMessage picks a Body
 * overload by the type the variant holds and puts the length in front; TakeFleetMessage picks a
 * Read overload by the kind byte that Body wrote first. Each Read takes the fields in exactly the
 * order its Body put them, and nothing in the bytes names a field, so a change to one must be made
 * to the other at the same place, and to operator== as well.
 */
#include "cli/FleetRecord.h"

namespace cli {

bool FleetRecord::operator==(const FleetRecord& o) const {
    return name == o.name && files == o.files && cells == o.cells && calls == o.calls &&
           warnings == o.warnings && serial == o.serial && uuid == o.uuid &&
           machineID == o.machineID && meaninglessID == o.meaninglessID && faults == o.faults &&
           failed == o.failed;
}

bool FleetUnitDone::operator==(const FleetUnitDone& o) const {
    return filesRead == o.filesRead && passedOver == o.passedOver && unreadable == o.unreadable &&
           ofNone == o.ofNone && error == o.error;
}

namespace {

constexpr char kRecord = 'M', kUnitDone = 'U';

// Least significant byte first: 300 in 4 bytes is 2C 01 00 00. The value must fit in that many
// bytes, since higher ones are dropped.
void PutNumber(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}
void PutText(std::string& out, const std::string& text) {
    PutNumber(out, text.size(), 4);
    out += text;
}
void PutTexts(std::string& out, const std::vector<std::string>& texts) {
    PutNumber(out, texts.size(), 4);
    for (const auto& text : texts) PutText(out, text);
}

// Reads within [at, end) of the bytes; every count is checked against what is left before it is
// used, so a broken message can ask for nothing beyond its own length.
class Reader {
  public:
    // Needs at <= end <= bytes.size(). Each read keeps at_ <= end_, so end_ - at_ cannot wrap. The
    // bytes are held by reference and must outlive the reader.
    Reader(const std::string& bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(end) {}
    bool Number(uint64_t& value, int size) {
        if (end_ - at_ < size_t(size)) return false;
        value = 0;
        // The cast through uint8_t matters: where char is signed, a byte of 0x80 or more would
        // otherwise widen with ones and spoil the higher bytes.
        for (int i = 0; i < size; ++i) value |= uint64_t(uint8_t(bytes_[at_ + size_t(i)])) << (8 * i);
        at_ += size_t(size);
        return true;
    }
    bool Text(std::string& text) {
        uint64_t size;
        if (!Number(size, 4) || size > end_ - at_) return false;
        text.assign(bytes_, at_, size_t(size));
        at_ += size_t(size);
        return true;
    }
    bool Texts(std::vector<std::string>& texts) {
        uint64_t count;
        // Each text takes at least its 4-byte count: a count beyond that is no list.
        if (!Number(count, 4) || count > (end_ - at_) / 4) return false;
        // Bounded by the check above: with 40 bytes left, at most 10 texts are made.
        texts.resize(size_t(count));
        for (auto& text : texts)
            if (!Text(text)) return false;
        return true;
    }
    bool Flag(bool& flag) {
        uint64_t value;
        if (!Number(value, 1) || value > 1) return false;
        flag = value == 1;
        return true;
    }
    bool AtEnd() const { return at_ == end_; }

  private:
    const std::string& bytes_;
    size_t at_, end_;
};

std::string Body(const FleetRecord& record) {
    std::string out(1, kRecord);
    PutText(out, record.name);
    PutTexts(out, record.files);
    // Each cell begins with a presence byte, which keeps a null string apart from an empty one:
    // absent is 00, empty is 01 00 00 00 00.
    PutNumber(out, record.cells.size(), 4);
    for (const auto& cell : record.cells) {
        PutNumber(out, cell ? 1 : 0, 1);
        if (cell) PutText(out, *cell);
    }
    PutTexts(out, record.calls);
    PutTexts(out, record.warnings);
    PutText(out, record.serial);
    PutText(out, record.uuid);
    PutText(out, record.machineID);
    PutNumber(out, record.meaninglessID ? 1 : 0, 1);
    PutTexts(out, record.faults);
    PutNumber(out, record.failed ? 1 : 0, 1);
    return out;
}

std::string Body(const FleetUnitDone& done) {
    std::string out(1, kUnitDone);
    for (uint64_t count : {done.filesRead, done.passedOver, done.unreadable, done.ofNone})
        PutNumber(out, count, 8);
    PutNumber(out, done.error ? 1 : 0, 1);
    if (done.error) PutText(out, *done.error);
    return out;
}

bool Read(Reader& in, FleetRecord& record) {
    uint64_t cells;
    if (!in.Text(record.name) || !in.Texts(record.files) || !in.Number(cells, 4)) return false;
    record.cells.clear();
    // The count needs no check of its own: each round takes at least the flag byte, so an
    // overstated count fails as soon as the bytes run out.
    for (uint64_t i = 0; i < cells; ++i) {
        bool present;
        std::string text;
        if (!in.Flag(present) || (present && !in.Text(text))) return false;
        record.cells.push_back(present ? std::optional<std::string>(text) : std::nullopt);
    }
    return in.Texts(record.calls) && in.Texts(record.warnings) && in.Text(record.serial) &&
           in.Text(record.uuid) && in.Text(record.machineID) && in.Flag(record.meaninglessID) &&
           in.Texts(record.faults) && in.Flag(record.failed);
}

bool Read(Reader& in, FleetUnitDone& done) {
    bool error;
    if (!in.Number(done.filesRead, 8) || !in.Number(done.passedOver, 8) ||
        !in.Number(done.unreadable, 8) || !in.Number(done.ofNone, 8) || !in.Flag(error))
        return false;
    done.error.reset();
    if (!error) return true;
    std::string line;
    if (!in.Text(line)) return false;
    done.error = line;
    return true;
}

}  // namespace

std::string EncodeFleetMessage(const FleetMessage& message) {
    std::string body = std::visit([](const auto& m) { return Body(m); }, message);
    std::string out;
    // The length counts the kind byte but not itself: a FleetUnitDone without an error is 1 + 32 +
    // 1 = 34 bytes, 38 with its length.
    PutNumber(out, body.size(), 4);
    return out + body;
}

Taken TakeFleetMessage(const std::string& bytes, size_t& at, FleetMessage& message) {
    // The first test keeps the subtraction from wrapping.
    if (at > bytes.size() || bytes.size() - at < 4) return Taken::kIncomplete;
    uint64_t size = 0;
    Reader length(bytes, at, at + 4);
    length.Number(size, 4);
    // Judged before asking whether the rest has come, so that a caller does not go on gathering
    // bytes for an impossible length. A size of 0 would leave no kind byte to look at.
    if (size == 0 || size > kMostFleetMessageBytes) return Taken::kBroken;
    if (bytes.size() - at - 4 < size) return Taken::kIncomplete;
    size_t begin = at + 4, end = begin + size_t(size);
    Reader in(bytes, begin + 1, end);
    bool read = false;
    // Each kind is read into a local, so the caller's message stays as it was when the bytes turn
    // out broken.
    if (bytes[begin] == kRecord) {
        FleetRecord record;
        read = Read(in, record) && in.AtEnd();
        if (read) message = std::move(record);
    } else if (bytes[begin] == kUnitDone) {
        FleetUnitDone done;
        read = Read(in, done) && in.AtEnd();
        if (read) message = std::move(done);
    }
    if (!read) return Taken::kBroken;
    at = end;
    return Taken::kMessage;
}

}  // namespace cli
