// One value of a property list, as the parsers, the machine model and the Core Foundation layer
// hold it. A node is 16 bytes: its kind and either its scalar, the bytes of a short text, or a
// pointer to what it holds (a longer text, items, entries), so that a registry of many small
// values costs little beside the text it was read from. Relies only on the C++ standard library.
#ifndef MACOS_PROPERTYLISTNODE_H
#define MACOS_PROPERTYLISTNODE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace macos::plist {

class Node {
  public:
    enum class Kind : uint8_t { Dict, Array, String, Integer, Real, Boolean, Data, Date };
    using Items = std::vector<Node>;
    using Entries = std::vector<std::pair<std::string, Node>>;

    // An empty String.
    Node() noexcept : kind_(Kind::String), shortText_(0) { held_.pointer = nullptr; }
    Node(const Node& other);
    Node(Node&& other) noexcept;
    Node& operator=(const Node& other);
    Node& operator=(Node&& other) noexcept;
    ~Node();

    static Node String(std::string text);  // UTF-8
    static Node Date(std::string text);    // as written, "YYYY-MM-DDTHH:MM:SSZ"
    static Node Data(std::string bytes);   // the decoded bytes
    static Node Integer(int64_t value);
    static Node Real(double value);
    static Node Boolean(bool value);
    static Node Array(Items items);
    static Node Dict(Entries entries);  // in document order, keys unique

    Kind kind() const { return kind_; }
    // What a node of that kind holds; a node of any other kind answers the empty or zero value.
    std::string_view text() const;   // String, Date
    std::string_view bytes() const;  // Data
    int64_t integer() const { return kind_ == Kind::Integer ? held_.integer : 0; }
    double real() const { return kind_ == Kind::Real ? held_.real : 0; }
    bool boolean() const { return kind_ == Kind::Boolean && held_.boolean; }
    const Items& items() const;      // Array
    const Entries& entries() const;  // Dict

  private:
    bool HoldsText() const { return kind_ == Kind::String || kind_ == Kind::Date || kind_ == Kind::Data; }
    void Release() noexcept;
    void Steal(Node& other) noexcept;
    void CopyFrom(const Node& other);

    static Node OfText(Kind kind, std::string text);
    std::string_view HeldText() const;

    Kind kind_;
    // A String's, Date's or Data's length + 1 where its bytes are held in the node; else 0.
    uint8_t shortText_;
    // The scalar, a short text's bytes, or what the node owns: a std::string (a longer text),
    // Items (Array) or Entries (Dict); null while empty.
    union Held {
        int64_t integer;
        double real;
        bool boolean;
        char bytes[8];
        void* pointer;
    } held_;
};

}  // namespace macos::plist

#endif  // MACOS_PROPERTYLISTNODE_H
