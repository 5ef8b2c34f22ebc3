/*
 * Builds, copies, moves and frees property list values held in one tagged union. kind_ and
 * shortText_ together tell which member of held_ is live, and so whether there is a heap object to
 * delete; they must change together with it. The factories fill a fresh node, while copying,
 * moving and destruction go through CopyFrom, Steal and Release. Readers check the kind first, and
 * the views and references they return last only as long as the node keeps that content.
 */
#include "macos/plist/PropertyListNode.h"

namespace macos::plist {

namespace {

const Node::Items& EmptyItems() {
    static const Node::Items empty;
    return empty;
}
const Node::Entries& EmptyEntries() {
    static const Node::Entries empty;
    return empty;
}

// A node of this kind owning `held` (moved to the heap), or nothing when it is empty.
// Kept at its size: a container grown by appending holds spare room that a long-lived node
// should not keep.
template <typename Held>
void* Owned(Held held) {
    // Null stands for empty, so every reader tests the pointer before following it.
    if (held.empty()) return nullptr;
    held.shrink_to_fit();
    return new Held(std::move(held));
}

}  // namespace

Node::Node(const Node& other) : kind_(other.kind_), shortText_(other.shortText_) {
    // CopyFrom returns early when the source holds null, so the pointer must already be set.
    held_.pointer = nullptr;
    CopyFrom(other);
}

// Being noexcept lets a vector of nodes move them when it reallocates, rather than copy whole
// trees.
Node::Node(Node&& other) noexcept { Steal(other); }

Node& Node::operator=(const Node& other) {
    if (this != &other) {
        // Copying first leaves this node unchanged if allocation throws, and keeps a source nested
        // inside it alive until it has been copied.
        Node copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Node& Node::operator=(Node&& other) noexcept {
    if (this != &other) {
        Release();
        Steal(other);
    }
    return *this;
}

Node::~Node() { Release(); }

void Node::Release() noexcept {
    switch (kind_) {
        case Kind::String:
        case Kind::Date:
        case Kind::Data:
            if (!shortText_) delete static_cast<std::string*>(held_.pointer);
            break;
        case Kind::Array: delete static_cast<Items*>(held_.pointer); break;
        case Kind::Dict: delete static_cast<Entries*>(held_.pointer); break;
        default: break;
    }
    // Back to an empty String, so a later Release finds nothing to delete.
    kind_ = Kind::String;
    shortText_ = 0;
    held_.pointer = nullptr;
}

// Takes what the other holds, which is left an empty String; called on a node that owns nothing.
void Node::Steal(Node& other) noexcept {
    kind_ = other.kind_;
    shortText_ = other.shortText_;
    held_ = other.held_;
    other.kind_ = Kind::String;
    other.shortText_ = 0;
    other.held_.pointer = nullptr;
}

// Called on a node of the other's kind that owns nothing yet.
void Node::CopyFrom(const Node& other) {
    const void* from = other.held_.pointer;
    // Only these kinds own a heap object and need a deep copy; scalars and short texts are copied
    // with the union below.
    if ((other.HoldsText() && !other.shortText_) || other.kind_ == Kind::Array ||
        other.kind_ == Kind::Dict) {
        if (!from) return;
        if (other.HoldsText())
            held_.pointer = new std::string(*static_cast<const std::string*>(from));
        else if (other.kind_ == Kind::Array)
            held_.pointer = new Items(*static_cast<const Items*>(from));
        else
            held_.pointer = new Entries(*static_cast<const Entries*>(from));
        return;
    }
    held_ = other.held_;
}

Node Node::OfText(Kind kind, std::string text) {
    Node node;
    node.kind_ = kind;
    // Eight bytes still fit: "TextEdit" is stored in place with shortText_ 9, and an empty text
    // gives 1, so 0 is left to mean not in place. Nine bytes go to the heap.
    if (text.size() <= sizeof node.held_.bytes) {
        text.copy(node.held_.bytes, text.size());
        node.shortText_ = uint8_t(text.size() + 1);
    } else {
        node.held_.pointer = Owned(std::move(text));
    }
    return node;
}

Node Node::String(std::string text) { return OfText(Kind::String, std::move(text)); }
Node Node::Date(std::string text) { return OfText(Kind::Date, std::move(text)); }
Node Node::Data(std::string bytes) { return OfText(Kind::Data, std::move(bytes)); }

Node Node::Integer(int64_t value) {
    Node node;
    node.kind_ = Kind::Integer;
    node.held_.integer = value;
    return node;
}

Node Node::Real(double value) {
    Node node;
    node.kind_ = Kind::Real;
    node.held_.real = value;
    return node;
}

Node Node::Boolean(bool value) {
    Node node;
    node.kind_ = Kind::Boolean;
    // Clears the whole union first, as the bool may fill only part of it and copies take all of
    // it.
    node.held_.integer = 0;
    node.held_.boolean = value;
    return node;
}

Node Node::Array(Items items) {
    Node node;
    node.kind_ = Kind::Array;
    node.held_.pointer = Owned(std::move(items));
    return node;
}

Node Node::Dict(Entries entries) {
    Node node;
    node.kind_ = Kind::Dict;
    node.held_.pointer = Owned(std::move(entries));
    return node;
}

std::string_view Node::HeldText() const {
    if (shortText_) return std::string_view(held_.bytes, shortText_ - 1u);
    // A default-constructed or moved-from String gets here, with neither short text nor pointer.
    if (!held_.pointer) return {};
    return *static_cast<const std::string*>(held_.pointer);
}

std::string_view Node::text() const {
    return kind_ == Kind::String || kind_ == Kind::Date ? HeldText() : std::string_view();
}

std::string_view Node::bytes() const { return kind_ == Kind::Data ? HeldText() : std::string_view(); }

const Node::Items& Node::items() const {
    if (kind_ != Kind::Array || !held_.pointer) return EmptyItems();
    return *static_cast<const Items*>(held_.pointer);
}

const Node::Entries& Node::entries() const {
    if (kind_ != Kind::Dict || !held_.pointer) return EmptyEntries();
    return *static_cast<const Entries*>(held_.pointer);
}

}  // namespace macos::plist
