// Parsers for method declarations, constant declarations and command-line call expressions; the
// grammar is in Declaration.h. A hand-written scanner over the text: numbers are checked digit by
// digit, so no library conversion can throw or overflow.
#include "host/Declaration.h"

#include <exception>
#include <limits>
#include <utility>

namespace host {
namespace {

struct TypeRow {
    Type type;
    const char* name;
};

// One table serves both directions: TypeKeyword goes from name to type, TypeName from type to
// name. A new Type needs a row here and a case in DefaultFor.
constexpr TypeRow kTypeRows[] = {
    {Type::Boolean, "boolean"}, {Type::Integer, "integer"}, {Type::Int64, "Int64"},
    {Type::Double, "double"},   {Type::String, "string"},
};

// A line break is not a space here, so one between tokens, or after the last, makes the text
// malformed.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Plain range tests keep the locale out, and a byte of 0x80 or more matches nothing, whether char
// is signed or not.
bool IsIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// DoubledQuote serves declarations and constants, where a backslash is an ordinary character;
// Backslash serves call arguments, where "" is a complete empty string.
enum class Escapes { DoubledQuote, Backslash };

// Reads tokens left to right; every read skips the spaces in front of the token first.
class Scanner {
  public:
    // The scanner and the views it hands out point into the caller's text, so that text must
    // outlive them.
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() {
        SkipSpace();
        return pos_ == text_.size();
    }

    bool Peek(char c) {
        SkipSpace();
        return pos_ < text_.size() && text_[pos_] == c;
    }

    bool Eat(char c) {
        if (!Peek(c)) return false;
        ++pos_;
        return true;
    }

    std::optional<std::string_view> Identifier() {
        SkipSpace();
        if (pos_ >= text_.size() || !IsIdentifierStart(text_[pos_])) return std::nullopt;
        // Takes the longest run, so "asinteger" is one identifier and Keyword("as") does not match
        // its first two letters.
        const size_t start = pos_;
        while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // Consumes the next identifier only if it is `word`, ignoring case.
    bool Keyword(std::string_view word) {
        const size_t saved = pos_;
        const std::optional<std::string_view> id = Identifier();
        if (id && EqualsIgnoringCase(*id, word)) return true;
        pos_ = saved;
        return false;
    }

    // Unlike Keyword, this does not step back over a word it does not know; its callers give up on
    // the whole text then.
    std::optional<Type> TypeKeyword() {
        const std::optional<std::string_view> id = Identifier();
        if (!id) return std::nullopt;
        for (const TypeRow& row : kTypeRows) {
            if (EqualsIgnoringCase(*id, row.name)) return row.type;
        }
        return std::nullopt;
    }

    // A decimal integer with an optional sign, directly before the digits, within [min, max].
    // `written` receives the literal's text.
    std::optional<std::int64_t> Integer(std::int64_t min, std::int64_t max,
                                        std::string_view* written = nullptr) {
        SkipSpace();
        const size_t start = pos_;
        bool negative = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            negative = text_[pos_] == '-';
            ++pos_;
        }
        if (pos_ >= text_.size() || !IsDigit(text_[pos_])) return std::nullopt;
        // The limit is the largest magnitude allowed on that side of zero. Negating min itself
        // would overflow for the 64-bit minimum, so min + 1 is negated and the 1 added back
        // unsigned: -2147483648 gives 2147483647, then 2147483648. The limit must be at least 9,
        // or limit - digit below could wrap round.
        const std::uint64_t limit =
            negative ? static_cast<std::uint64_t>(-(min + 1)) + 1 : static_cast<std::uint64_t>(max);
        std::uint64_t magnitude = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            const std::uint64_t digit = static_cast<std::uint64_t>(text_[pos_] - '0');
            // Tests before multiplying, so magnitude never passes the limit. With limit 2147483647
            // and magnitude 214748364, digit 7 gives (2147483647 - 7) / 10 = 214748364 and passes;
            // digit 8 gives 214748363 and is refused.
            if (magnitude > (limit - digit) / 10) return std::nullopt;
            magnitude = magnitude * 10 + digit;
            ++pos_;
        }
        if (written) *written = text_.substr(start, pos_ - start);
        if (!negative) return static_cast<std::int64_t>(magnitude);
        // -(magnitude - 1) - 1 reaches the minimum without overflowing.
        return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
    }

    // A decimal number: optional sign, digits with an optional fraction (at least one digit in
    // all), optional exponent. Gives the text as written.
    std::optional<std::string_view> Number() {
        SkipSpace();
        const size_t start = pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        const size_t digits = Digits();
        size_t fraction = 0;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            fraction = Digits();
        }
        // One digit on either side of the point is enough: "5." and ".5" pass, "." and "+" do not.
        // The size of the number is not checked, so "1e999" passes too.
        if (digits + fraction == 0) return std::nullopt;
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            // An "e" commits to an exponent: "1e" and "1e+" are refused rather than read as 1 with
            // text left over.
            if (Digits() == 0) return std::nullopt;
        }
        return text_.substr(start, pos_ - start);
    }

    // A double-quoted string; gives its text with escapes resolved, `written` the literal.
    std::optional<std::string> Quoted(Escapes escapes, std::string_view* written = nullptr) {
        SkipSpace();
        const size_t start = pos_;
        if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
        ++pos_;
        std::string value;
        while (true) {
            if (pos_ >= text_.size()) return std::nullopt;
            const char c = text_[pos_++];
            if (c == '"') {
                // A quote ends the string unless another follows it directly. In "a""b" the second
                // quote sees the third, adds one quote to the value and skips both, giving a"b; in
                // "" the second quote sees none and the value is empty.
                if (escapes == Escapes::DoubledQuote && pos_ < text_.size() && text_[pos_] == '"') {
                    value += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            if (c == '\\' && escapes == Escapes::Backslash) {
                if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\\')) {
                    return std::nullopt;
                }
                value += text_[pos_++];
                continue;
            }
            value += c;
        }
        // The literal includes its outer quotes and the escapes unresolved, which is what keeps
        // defaults and constants as written.
        if (written) *written = text_.substr(start, pos_ - start);
        return value;
    }

    // True or False, ignoring case; gives the text as written.
    std::optional<std::string_view> Boolean() {
        const size_t saved = pos_;
        const std::optional<std::string_view> id = Identifier();
        if (id && (EqualsIgnoringCase(*id, "true") || EqualsIgnoringCase(*id, "false"))) return id;
        pos_ = saved;
        return std::nullopt;
    }

  private:
    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }

    // Gives how many digits it passed; none is not a failure here, so Number can judge the two
    // sides of the point together.
    size_t Digits() {
        const size_t start = pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        return pos_ - start;
    }

    std::string_view text_;
    // Never passes text_.size(), as each step forward follows a bounds check; AtEnd relies on
    // that.
    size_t pos_ = 0;
};

// Reads one literal of the kind the type calls for and gives its text, not its value. It does not
// look past the literal: for "1.5" as an integer it takes "1", and DeclarationFrom then fails on
// ".5", finding neither a comma nor a closing parenthesis.
std::optional<std::string> DefaultFor(Scanner& scanner, Type type) {
    std::string_view written;
    switch (type) {
        case Type::Integer:
            if (!scanner.Integer(std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), &written)) {
                return std::nullopt;
            }
            return std::string(written);
        case Type::Int64:
            if (!scanner.Integer(std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max(), &written)) {
                return std::nullopt;
            }
            return std::string(written);
        case Type::Double: {
            const std::optional<std::string_view> number = scanner.Number();
            if (!number) return std::nullopt;
            return std::string(*number);
        }
        case Type::Boolean: {
            const std::optional<std::string_view> boolean = scanner.Boolean();
            if (!boolean) return std::nullopt;
            return std::string(*boolean);
        }
        case Type::String:
            if (!scanner.Quoted(Escapes::DoubledQuote, &written)) return std::nullopt;
            return std::string(written);
    }
    return std::nullopt;
}

std::optional<Parameter> ParameterFrom(Scanner& scanner) {
    const std::optional<std::string_view> name = scanner.Identifier();
    if (!name || !scanner.Keyword("as")) return std::nullopt;
    const std::optional<Type> type = scanner.TypeKeyword();
    if (!type) return std::nullopt;
    Parameter parameter{std::string(*name), *type, std::nullopt};
    if (scanner.Eat('=')) {
        parameter.defaultValue = DefaultFor(scanner, *type);
        if (!parameter.defaultValue) return std::nullopt;
    }
    return parameter;
}

std::optional<Declaration> DeclarationFrom(std::string_view text) {
    Scanner scanner(text);
    const std::optional<std::string_view> name = scanner.Identifier();
    if (!name) return std::nullopt;
    // The result type is a placeholder until the real one has been read; the failing paths return
    // without the declaration.
    Declaration declaration{std::string(*name), {}, Type::Boolean};
    // Both "Name" and "Name()" skip the loop: without "(" the first Eat fails, and with "()" the
    // second Eat takes the ")". Otherwise at least one parameter must follow, and one after each
    // comma, so "(a as integer,)" is malformed.
    if (scanner.Eat('(') && !scanner.Eat(')')) {
        do {
            std::optional<Parameter> parameter = ParameterFrom(scanner);
            if (!parameter) return std::nullopt;
            for (const Parameter& earlier : declaration.parameters) {
                if (EqualsIgnoringCase(earlier.name, parameter->name)) return std::nullopt;
            }
            declaration.parameters.push_back(std::move(*parameter));
        } while (scanner.Eat(','));
        if (!scanner.Eat(')')) return std::nullopt;
    }
    // Parentheses may be left out, the result type may not: "Beep as integer" parses, "Beep" does
    // not.
    if (!scanner.Keyword("as")) return std::nullopt;
    const std::optional<Type> result = scanner.TypeKeyword();
    if (!result || !scanner.AtEnd()) return std::nullopt;
    declaration.result = *result;
    return declaration;
}

std::optional<ConstantDeclaration> ConstantFrom(std::string_view text) {
    Scanner scanner(text);
    const std::optional<std::string_view> name = scanner.Identifier();
    if (!name || !scanner.Eat('=')) return std::nullopt;
    std::string_view written;
    // A constant names no type, so the form of the literal decides. Boolean steps back on a miss;
    // Number does not, so it comes last. A whole number passes as a Number, with no range check.
    if (scanner.Peek('"')) {
        if (!scanner.Quoted(Escapes::DoubledQuote, &written)) return std::nullopt;
    } else if (const std::optional<std::string_view> boolean = scanner.Boolean()) {
        written = *boolean;
    } else if (const std::optional<std::string_view> number = scanner.Number()) {
        written = *number;
    } else {
        return std::nullopt;
    }
    if (!scanner.AtEnd()) return std::nullopt;
    return ConstantDeclaration{std::string(*name), std::string(written)};
}

// Appends in place: building an optional<variant> and moving it out trips a false
// maybe-uninitialized warning in g++ 12 with the sanitizers at -O2 and above.
bool AppendArgument(Scanner& scanner, std::vector<CallArgument>& args) {
    // Identifiers come first, so True in a call is the name of a constant, not a boolean.
    if (const std::optional<std::string_view> name = scanner.Identifier()) {
        args.emplace_back(std::in_place_type<ConstantName>, ConstantName{std::string(*name)});
        return true;
    }
    if (scanner.Peek('"')) {
        std::optional<std::string> text = scanner.Quoted(Escapes::Backslash);
        if (!text) return false;
        args.emplace_back(std::in_place_type<std::string>, std::move(*text));
        return true;
    }
    const std::optional<std::int64_t> value = scanner.Integer(
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    if (!value) return false;
    args.emplace_back(std::in_place_type<std::int64_t>, *value);
    return true;
}

std::optional<CallExpr> CallFrom(std::string_view text) {
    Scanner scanner(text);
    const std::optional<std::string_view> name = scanner.Identifier();
    if (!name) return std::nullopt;
    CallExpr call{std::string(*name), {}};
    // "Name" and "Name()" give equal calls, both with no arguments. Arguments typed without
    // parentheses are left for AtEnd to refuse.
    if (scanner.Eat('(') && !scanner.Eat(')')) {
        do {
            if (!AppendArgument(scanner, call.args)) return std::nullopt;
        } while (scanner.Eat(','));
        if (!scanner.Eat(')')) return std::nullopt;
    }
    if (!scanner.AtEnd()) return std::nullopt;
    return call;
}

}  // namespace

const char* TypeName(Type type) {
    for (const TypeRow& row : kTypeRows) {
        if (row.type == type) return row.name;
    }
    return "?";
}

// The parsers throw nothing themselves; only allocation can, and that too ends as "no result"
// rather than crossing to the caller.
std::optional<Declaration> ParseDeclaration(std::string_view text) {
    try {
        return DeclarationFrom(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<ConstantDeclaration> ParseConstant(std::string_view text) {
    try {
        return ConstantFrom(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CallExpr> ParseCall(std::string_view text) {
    try {
        // The result owns copies of its names and texts, so `text` need not outlive the call.
        return CallFrom(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace host
