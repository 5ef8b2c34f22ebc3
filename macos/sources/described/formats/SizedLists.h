// Lists built one member at a time without the spare room of a vector grown by appending (up to
// twice what it needs, and three times while it moves): the members of the containers still open
// wait on a deque, and each container's move into a list of their own size when it ends.
#pragma once
#include <cstddef>
#include <deque>
#include <iterator>
#include <vector>

namespace macos::described {

// The members of the container begun at `mark`, in a list of their own size, taken off the deque.
template <typename Member>
std::vector<Member> TakeFrom(std::deque<Member>& open, size_t mark) {
    std::vector<Member> members;
    members.reserve(open.size() - mark);
    auto first = open.begin() + std::ptrdiff_t(mark);
    std::move(first, open.end(), std::back_inserter(members));
    open.erase(first, open.end());
    return members;
}

}  // namespace macos::described
