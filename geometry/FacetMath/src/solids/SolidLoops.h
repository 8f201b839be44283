// Chaining of directed point pairs into closed loops. Two forms: the one of the solid
// builder keeps its open chains for the caller and prefers short repairs; the free
// form used by outlines keeps its chains itself and drops those left open.
#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <utility>
#include <vector>

namespace solidloops {

template <class T>
using Pair = std::pair<T, T>;
template <class T>
using Chain = std::deque<Pair<T>>;

// The pairs hold no pair together with its reverse.
template <class T>
void splitIntoLoops(std::list<Chain<T>>& chains, std::vector<std::vector<Pair<T>>>& loops,
                    const std::vector<Pair<T>>& input)
{
    std::deque<Pair<T>> pairs(input.begin(), input.end());
    while (!pairs.empty()) {
        const Pair<T> P = pairs.front();
        pairs.pop_front();
        const T a = P.first, b = P.second;
        auto c0 = chains.end(), c = chains.end();
        for (auto it = chains.begin(); it != chains.end(); ++it) {
            if (c0 == chains.end() && it->front().first == b)
                c0 = it;
            if (c == chains.end() && it->back().second == a)
                c = it;
        }
        if (c0 != chains.end()) {
            std::size_t f = 0;
            for (std::size_t j = 1; j < c0->size() && !f; ++j)
                if ((*c0)[j].second == a)
                    f = j;
            if (f) {
                if (f + 1 < c0->size())
                    chains.emplace_back(c0->begin() + long(f) + 1, c0->end());
                c0->erase(c0->begin() + long(f) + 1, c0->end());
                c0->push_back(P);
                loops.emplace_back(c0->begin(), c0->end());
                chains.erase(c0);
                continue;
            }
        }
        if (c != chains.end() && c->size() >= 2) {
            std::size_t f = c->size();
            for (std::size_t j = c->size() - 1; j-- > 0 && f == c->size();)
                if ((*c)[j].first == b)
                    f = j;
            if (f != c->size()) {
                if (f > 0)
                    chains.emplace_back(c->begin(), c->begin() + long(f));
                c->erase(c->begin(), c->begin() + long(f));
                c->push_front(P);
                loops.emplace_back(c->begin(), c->end());
                chains.erase(c);
                continue;
            }
        }
        if (c != chains.end() && c0 != chains.end()) {
            if (c->size() < c0->size()) {
                c0->push_front(P);
                pairs.insert(pairs.begin(), c->begin(), c->end());
                chains.erase(c);
            } else {
                c->push_back(P);
                pairs.insert(pairs.begin(), c0->begin(), c0->end());
                chains.erase(c0);
            }
        } else if (c != chains.end()) {
            c->push_back(P);
        } else if (c0 != chains.end()) {
            c0->push_front(P);
        } else {
            chains.emplace_back(1, P);
        }
    }
}

template <class T>
void splitIntoLoopsFree(const std::vector<Pair<T>>& input, std::vector<std::vector<Pair<T>>>& loops)
{
    std::list<Chain<T>> chains;
    std::deque<Pair<T>> pairs(input.begin(), input.end());
    while (!pairs.empty()) {
        const Pair<T> P = pairs.front();
        pairs.pop_front();
        const T a = P.first, b = P.second;
        auto c = chains.end(), c0 = chains.end();
        for (auto it = chains.begin(); it != chains.end(); ++it) {
            if (c == chains.end() && it->back().second == a)
                c = it;
            if (c0 == chains.end() && it->front().first == b)
                c0 = it;
        }
        if (c != chains.end()) {
            c->push_back(P);
            if (c0 != chains.end() && c->front().first == b) {
                loops.emplace_back(c->begin(), c->end());
                chains.erase(c);
                continue;
            }
            // A loop closed inside the chain: cut it off.
            for (std::size_t j = c->size() - 1; j-- > 1;)
                if ((*c)[j].first == b) {
                    loops.emplace_back(c->begin() + long(j), c->end());
                    c->erase(c->begin() + long(j), c->end());
                    break;
                }
            if (c0 != chains.end()) {
                // C0 continues C (which ends at b again): joined at once. Sending C0's pairs
                // back to the queue instead can dissolve the chains of one loop in turn for ever.
                c->insert(c->end(), c0->begin(), c0->end());
                chains.erase(c0);
                if (c->back().second == c->front().first) {
                    loops.emplace_back(c->begin(), c->end());
                    chains.erase(c);
                }
            }
        } else if (c0 != chains.end()) {
            c0->push_front(P);
            for (std::size_t j = 1; j + 1 < c0->size(); ++j)
                if ((*c0)[j].second == a) {
                    loops.emplace_back(c0->begin(), c0->begin() + long(j) + 1);
                    c0->erase(c0->begin(), c0->begin() + long(j) + 1);
                    break;
                }
        } else {
            chains.emplace_back(1, P);
        }
    }
}

}  // namespace solidloops
