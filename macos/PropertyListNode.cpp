#include "macos/PropertyListNode.h"

namespace macos::plist {

namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}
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
    // Empty containers are stored as null, so every reader of the pointer has to allow for null.
    if (held.empty()) return nullptr;
    held.shrink_to_fit();
    return new Held(std::move(held));
}

}  // namespace

Node::Node(const Node& other) : kind_(other.kind_) {
    held_.pointer = nullptr;
    CopyFrom(other);
}

Node::Node(Node&& other) noexcept : kind_(other.kind_), held_(other.held_) {
    other.kind_ = Kind::String;
    other.held_.pointer = nullptr;
}

Node& Node::operator=(const Node& other) {
    if (this != &other) {
        // The copy is completed before anything is released, so a failed allocation leaves this
        // node unchanged, and assigning a node from one of its own children works.
        Node copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Node& Node::operator=(Node&& other) noexcept {
    if (this != &other) {
        Release();
        kind_ = other.kind_;
        held_ = other.held_;
        other.kind_ = Kind::String;
        other.held_.pointer = nullptr;
    }
    return *this;
}

Node::~Node() { Release(); }

void Node::Release() noexcept {
    switch (kind_) {
        case Kind::String:
        case Kind::Date:
        case Kind::Data: delete static_cast<std::string*>(held_.pointer); break;
        case Kind::Array: delete static_cast<Items*>(held_.pointer); break;
        case Kind::Dict: delete static_cast<Entries*>(held_.pointer); break;
        default: break;
    }
    kind_ = Kind::String;
    held_.pointer = nullptr;
}

// Called on a node of the other's kind that owns nothing yet.
void Node::CopyFrom(const Node& other) {
    const void* from = other.held_.pointer;
    if (other.HoldsText() || other.kind_ == Kind::Array || other.kind_ == Kind::Dict) {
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

Node Node::String(std::string text) {
    Node node;
    node.held_.pointer = Owned(std::move(text));
    return node;
}

Node Node::Date(std::string text) {
    Node node = String(std::move(text));
    node.kind_ = Kind::Date;
    return node;
}

Node Node::Data(std::string bytes) {
    Node node = String(std::move(bytes));
    node.kind_ = Kind::Data;
    return node;
}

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
    // Sets the whole union first, because the bool fills only part of it and copies take all of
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

const std::string& Node::text() const {
    if ((kind_ != Kind::String && kind_ != Kind::Date) || !held_.pointer) return EmptyText();
    return *static_cast<const std::string*>(held_.pointer);
}

const std::string& Node::bytes() const {
    if (kind_ != Kind::Data || !held_.pointer) return EmptyText();
    return *static_cast<const std::string*>(held_.pointer);
}

const Node::Items& Node::items() const {
    if (kind_ != Kind::Array || !held_.pointer) return EmptyItems();
    return *static_cast<const Items*>(held_.pointer);
}

const Node::Entries& Node::entries() const {
    if (kind_ != Kind::Dict || !held_.pointer) return EmptyEntries();
    return *static_cast<const Entries*>(held_.pointer);
}

}  // namespace macos::plist
