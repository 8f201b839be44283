// What a markup file may name and hold before anything in it is built: its
// data item must be a markup, every object inside it one of the markup
// objects or a plain value type, and its size within what a markup may
// hold. A "serid" selects the class that the deserializer instantiates, so a
// file must not reach any other class of the program; and the codec builds
// the whole document in memory before the objects are made, so the document
// is measured first, without building it and without inflating more of it
// than a markup may hold.
#pragma once

#include <cstddef>
#include <string>

// What one markup may hold, so that loading it stays well within memory.
struct MarkupLimits {
    // Its document's text, plain or as it inflates.
    size_t bytes = size_t(64) << 20;
    // JSON values (numbers, texts, objects, arrays): the codec's document
    // costs at least 16 bytes for each, however short its text.
    size_t values = size_t(8) << 20;
    // Contours: each costs its objects and subscriptions however few its
    // points; a markup of real contours holds thousands.
    size_t contours = 1000000;
    // What the frames and contours cost once built, together. A frame (each
    // container, one per frame and view) costs its container, its collection
    // and the watches that the markup and a contour layer keep on it, some
    // 9 KiB in the program, however short its text; a contour, its point
    // array and its subscriptions some 1 KiB, its points apart (the values
    // bound those). Some 116,000 frames fit: both views of every frame of
    // half an hour's movie at 25 frames a second.
    size_t objectBytes = size_t(1) << 30;
    size_t frameBytes = size_t(9) << 10;
    size_t contourBytes = size_t(1) << 10;
    // Nesting of objects and arrays; a markup is six levels deep.
    size_t depth = 64;
};

namespace MarkupDocumentCheck {

// True when the document text (the serializer's envelope, plain or
// compressed, or the bare document) holds a markup data item under "data",
// names no other classes, keeps within the limits and has no point that a
// point array refuses to read (a coordinate that is no number, or one that
// no float holds). Otherwise false with
// the reason for the user, and, in notReadable, whether the serializer's
// reader itself would refuse the text (no JSON, an envelope without its
// document, an encrypted or a damaged compressed one).
bool NamesOnlyMarkup(const std::string& text, const MarkupLimits& limits, std::string* reason,
                     bool* notReadable = nullptr);

}  // namespace MarkupDocumentCheck
