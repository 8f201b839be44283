// The exporter's image library: images over owned and borrowed pixels, the
// format conversions, the three resampling kernels, the library loader and
// the string formatting.
#include <pvx/PvxFilters.h>
#include <pvx/PvxLibrary.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Reads through the row pointers, not the pixel array, so padding is left out and the rows come in
// their current order.
std::vector<uint8_t> Bytes(const pvx::Image& image)
{
    std::vector<uint8_t> bytes;
    const int row = pvx::BytesPerPixel(image.format, image.sampleType) * image.width;
    for (int y = 0; y < image.height; ++y)
        bytes.insert(bytes.end(), image.rows[y], image.rows[y] + row);
    return bytes;
}

// Returns void because gtest's ASSERT macros need it; a failed one ends only this helper, and the
// calling test goes on. The size check comes before the copy, so a list of the wrong length is
// never written into the array.
void Fill(pvx::SimpleImage& image, int width, int height, int format, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(image.Create(width, height, format, pvx::kUInt8));
    ASSERT_EQ(static_cast<int>(bytes.size()), image.GetDataSize());
    std::copy(bytes.begin(), bytes.end(), image.data);
}

// Counts the live copies of itself.
class Note : public pvx::Attachment {
public:
    explicit Note(int* live) : m_live(live) { ++*m_live; }
    ~Note() override { --*m_live; }
    // The clone shares the counter and starts with a reference count of zero, so the first Ref
    // that takes it becomes its owner.
    Attachment* Clone() const override { return new Note(m_live); }

private:
    // Not owned; the counter must outlive every note, whose destructor writes to it.
    int* m_live;
};

}  // namespace

TEST(PvxImage, NewImagesAreValidPlaceholders)
{
    pvx::SimpleImage image;
    EXPECT_TRUE(image.valid);
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.format, pvx::kRgb);
    EXPECT_EQ(image.sampleType, pvx::kUInt8);
    EXPECT_EQ(image.rowOrder, 1);
    EXPECT_EQ(image.gamma, 2.2);
    EXPECT_EQ(image.GetRowBytes(), 3);
    EXPECT_EQ(image.GetMemorySize(), 179);
    // A stack object is held by no Ref, so its count stays zero and nothing tries to delete it.
    EXPECT_EQ(image.refCount, 0);

    pvx::ExternalImageWrapper wrapper;
    EXPECT_TRUE(wrapper.valid);
    EXPECT_EQ(wrapper.width, 1);
    EXPECT_EQ(wrapper.height, 1);
    EXPECT_NE(wrapper.rows[0], nullptr);
    EXPECT_EQ(wrapper.GetMemorySize(), -1);
    // Before a buffer is attached nothing can be created.
    EXPECT_FALSE(wrapper.Create(2, 2, pvx::kRgb, pvx::kUInt8));
    // The refusal shows in the flag as well as in the result: the wrapper was valid a moment ago.
    EXPECT_FALSE(wrapper.valid);
}

TEST(PvxImage, BytesPerPixelFollowsTheTables)
{
    // Expected sizes are channels times sample bytes: RGBA with 16 bits is 4 x 2 = 8, RGB with
    // 32-bit integers is 3 x 4 = 12.
    const struct {
        int format, sampleType, bytes;
    } cases[] = {{pvx::kRgba, pvx::kUInt16, 8},
                 {pvx::kBgr, pvx::kUInt8, 3},
                 {pvx::kLuminance, pvx::kFloat64, 8},
                 {pvx::kRgb, pvx::kInt32, 12},
                 {pvx::kRgba, pvx::kFloat32, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(pvx::BytesPerPixel(c.format, c.sampleType), c.bytes) << c.format << " " << c.sampleType;
    // Format codes are single bits, so 3 lies between two valid ones and must give a negative
    // size, as must a sample type of 3.
    EXPECT_LT(pvx::BytesPerPixel(3, pvx::kUInt8), 0);
    EXPECT_LT(pvx::BytesPerPixel(pvx::kRgb, 3), 0);
    // 4 x 3 pixels of 4 channels with 2 bytes each: 12 x 8 = 96.
    EXPECT_EQ(pvx::PixelArraySize(4, 3, pvx::kRgba, pvx::kUInt16), 96);
}

TEST(PvxImage, CreateKeepsThePixelsOfAnUnchangedGeometry)
{
    pvx::SimpleImage image;
    ASSERT_TRUE(image.Create(8, 4, pvx::kRgb, pvx::kUInt8));
    // Kept to compare addresses: an equal pointer after the second Create shows that the array was
    // not allocated again.
    const uint8_t* first = image.data;
    ASSERT_TRUE(image.Create(8, 4, pvx::kRgb, pvx::kUInt8));
    EXPECT_EQ(image.data, first);
    EXPECT_EQ(image.GetDataSize(), 96);
    // Another gamma is another geometry: the array is replaced.
    pvx::SimpleImage other;
    ASSERT_TRUE(other.Create(64, 64, pvx::kRgb, pvx::kUInt8));
    ASSERT_TRUE(image.Create(8, 4, pvx::kRgb, pvx::kUInt8, 1, 1.8));
    // Only the gamma and the size are compared here, not the address, because an allocator may
    // hand out the same block again.
    EXPECT_EQ(image.gamma, 1.8);
    EXPECT_EQ(image.GetDataSize(), 96);

    // Forgetting the array leaves the image to own the next one.
    uint8_t borrowed[3] = {1, 2, 3};
    image.data = borrowed;
    image.ownsData = false;
    image.ResetData();
    EXPECT_EQ(image.data, nullptr);
    EXPECT_TRUE(image.ownsData);
}

TEST(PvxImage, LockCountsAndAttachmentsTravelWithCopies)
{
    // Declared before the images so that it is destroyed after them; their notes still count down
    // when they go.
    int live = 0;
    pvx::SimpleImage source, copy;
    Fill(source, 2, 1, pvx::kRgb, {1, 2, 3, 4, 5, 6});
    // The Ref raises the new note's count to one and from then on deletes it; no explicit delete
    // is needed.
    source.attachment = pvx::Ref<pvx::Attachment>(new Note(&live));
    EXPECT_EQ(live, 1);
    ASSERT_TRUE(pvx::CopyFrom(copy, source));
    EXPECT_EQ(live, 2);
    // Sharing one note would also leave both images with an attachment; the different addresses
    // and the live count of two prove a clone.
    EXPECT_NE(copy.attachment.Get(), source.attachment.Get());
    EXPECT_EQ(source.lockCount, 0);
    EXPECT_EQ(copy.lockCount, 0);
    source.Lock(true, false);
    EXPECT_EQ(source.lockCount, 1);
    source.Unlock();
    // Re-creating with another geometry releases the attachment.
    ASSERT_TRUE(copy.Create(3, 3, pvx::kRgb, pvx::kUInt8));
    EXPECT_EQ(copy.attachment.Get(), nullptr);
    // Only the clone is gone; the source still holds the first note.
    EXPECT_EQ(live, 1);
    // Assignment swaps the old pointer into the by-value parameter, whose destructor drops the
    // last reference, so the note is deleted within this statement.
    source.attachment = pvx::Ref<pvx::Attachment>();
    EXPECT_EQ(live, 0);
}

TEST(PvxImage, WrapperBorrowsPaddedRowsAndKeepsItsPixelSize)
{
    // A row of 640 RGB pixels takes 1920 bytes; the buffer gives each row 1924, which leaves four
    // bytes of padding.
    std::vector<uint8_t> buffer(1924 * 480);
    pvx::ExternalImageWrapper wrapper;
    ASSERT_TRUE(wrapper.Attach(buffer.data(), 640, 480, 1924, pvx::kRgb, pvx::kUInt8));
    EXPECT_EQ(wrapper.rows[1] - wrapper.rows[0], 1924);
    EXPECT_EQ(wrapper.rows[0], buffer.data());
    // BGR also has three bytes per pixel, so the same buffer can carry it and the rows stay where
    // they are.
    EXPECT_TRUE(wrapper.Create(640, 480, pvx::kBgr, pvx::kUInt8));
    EXPECT_EQ(wrapper.rows[0], buffer.data());
    // RGBA would need 2560 bytes a row, and a wrapper cannot enlarge memory it only borrows.
    EXPECT_FALSE(wrapper.Create(640, 480, pvx::kRgba, pvx::kUInt8));
    EXPECT_FALSE(wrapper.valid);
    EXPECT_FALSE(wrapper.Create(320, 240, pvx::kRgb, pvx::kUInt8));
    // The two refusals cleared the valid flag but did not detach the buffer; asking for the
    // attached size and pixel size makes the wrapper usable again.
    EXPECT_TRUE(wrapper.Create(640, 480, pvx::kRgb, pvx::kUInt8));

    // Another buffer of the same geometry gets rows of its own.
    std::vector<uint8_t> other(1924 * 480);
    ASSERT_TRUE(wrapper.Attach(other.data(), 640, 480, 1924, pvx::kRgb, pvx::kUInt8));
    EXPECT_EQ(wrapper.rows[0], other.data());

    // Rows shorter than their pixels would be read past the buffer's end.
    std::vector<uint8_t> narrow(10 * 4);
    // Four RGB pixels need 12 bytes, but a row here has 10.
    EXPECT_FALSE(wrapper.Attach(narrow.data(), 4, 4, 10, pvx::kRgb, pvx::kUInt8));
    EXPECT_FALSE(wrapper.valid);
    // A negative size is refused, not thrown out of the allocation.
    pvx::SimpleImage image;
    EXPECT_FALSE(image.Create(-2, 3, pvx::kRgb, pvx::kUInt8));
    EXPECT_FALSE(image.valid);

    wrapper.Reset();
    EXPECT_EQ(wrapper.data, nullptr);
    EXPECT_EQ(wrapper.extWidth, 0);
    // Reset clears what describes the buffer, not the image's own fields, so the width still reads
    // 640 although there are no pixels behind it.
    EXPECT_EQ(wrapper.width, 640);
    EXPECT_FALSE(wrapper.Create(2, 2, pvx::kRgb, pvx::kUInt8));
}

TEST(PvxImage, CopyFromPaddedRowsPacksThem)
{
    // Two rows of two RGB pixels: six bytes of colour and two of padding, marked 99 so that any
    // padding that reaches the copy is noticed.
    uint8_t padded[] = {1, 2, 3, 4, 5, 6, 99, 99, 7, 8, 9, 10, 11, 12, 99, 99};
    pvx::ExternalImageWrapper wrapper;
    ASSERT_TRUE(wrapper.Attach(padded, 2, 2, 8, pvx::kRgb, pvx::kUInt8));
    pvx::SimpleImage copy;
    ASSERT_TRUE(pvx::CopyFrom(copy, wrapper));
    // The copy takes the width's natural row size, 2 x 3, not the wrapper's 8.
    EXPECT_EQ(copy.GetRowBytes(), 6);
    EXPECT_EQ(std::vector<uint8_t>(copy.data, copy.data + 12),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // A copy into a wrapper of another pixel size fails and leaves it not
    // valid; Assign of a source that is not valid changes nothing.
    pvx::SimpleImage wide;
    ASSERT_TRUE(wide.Create(2, 2, pvx::kRgba, pvx::kUInt8));
    EXPECT_FALSE(pvx::CopyFrom(wrapper, wide));
    EXPECT_FALSE(wrapper.valid);
    pvx::SimpleImage target;
    // The wrapper was left not valid by the failed copy above, which makes it the invalid source
    // needed here; the target remains the 1x1 placeholder it was constructed as.
    pvx::Assign(target, wrapper);
    EXPECT_EQ(target.width, 1);
    EXPECT_TRUE(target.valid);
}

TEST(PvxImage, SetRowOrderReversesTheRows)
{
    pvx::SimpleImage image;
    Fill(image, 1, 3, pvx::kLuminance, {1, 2, 3});
    // Create left the order at 1, so this is a real change and the stored rows are reversed.
    image.SetRowOrder(2);
    EXPECT_EQ(Bytes(image), (std::vector<uint8_t>{3, 2, 1}));
    // The code is already 2; reversing again would give 1, 2, 3.
    image.SetRowOrder(2);
    EXPECT_EQ(Bytes(image), (std::vector<uint8_t>{3, 2, 1}));
    image.SetRowOrder(1);
    EXPECT_EQ(Bytes(image), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PvxFilters, ConvertFormatSwapsChannelsInTheSameMemory)
{
    uint8_t pixels[] = {10, 20, 30, 40, 50, 60};
    pvx::ExternalImageWrapper wrapper;
    ASSERT_TRUE(wrapper.Attach(pixels, 2, 1, 6, pvx::kRgb, pvx::kUInt8));
    ASSERT_TRUE(pvx::ConvertFormat(wrapper, pvx::kBgr));
    // Compares the caller's array itself, not the wrapper's rows, to show that the swap happened
    // in the borrowed memory.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 6), (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
    ASSERT_TRUE(pvx::ConvertFormat(wrapper, pvx::kRgb));
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 6), (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
    // Asking for the present format counts as success, although a ChangeFormatFilter between equal
    // formats reports that it cannot convert.
    EXPECT_TRUE(pvx::ConvertFormat(wrapper, pvx::kRgb));

    // A wrapper cannot change its pixel size.
    EXPECT_FALSE(pvx::ConvertFormat(wrapper, pvx::kRgba));
    EXPECT_FALSE(wrapper.valid);
}

TEST(PvxFilters, ConversionsBetweenAllFormats)
{
    pvx::SimpleImage rgb;
    // The first pixel's grey is 0.299 x 10 + 0.587 x 20 + 0.114 x 30 = 18.15, stored as 18; white
    // stays 255 and gets an alpha of 255.
    Fill(rgb, 2, 1, pvx::kRgb, {10, 20, 30, 255, 255, 255});
    const struct {
        int to;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {pvx::kRgba, {10, 20, 30, 255, 255, 255, 255, 255}},
        {pvx::kBgr, {30, 20, 10, 255, 255, 255}},
        {pvx::kLuminance, {18, 255}},
    };
    for (const auto& c : cases) {
        pvx::SimpleImage image;
        // Each case starts from a fresh copy because ConvertFormat changes the image it is given.
        ASSERT_TRUE(pvx::CopyFrom(image, rgb));
        ASSERT_TRUE(pvx::ConvertFormat(image, c.to)) << c.to;
        EXPECT_EQ(Bytes(image), c.bytes) << c.to;
    }

    // Every pair of different formats converts, through compounds where
    // needed, and back again where no channel is lost.
    for (int from : {1, 2, 4, 8}) {
        for (int to : {1, 2, 4, 8}) {
            pvx::ChangeFormatFilter filter(from, to);
            // Only the diagonal is refused: equal formats leave nothing to convert.
            EXPECT_EQ(filter.CanConvert(), from != to) << from << " " << to;
        }
    }
    EXPECT_FALSE(pvx::ChangeFormatFilter(2, 3).CanConvert());
    EXPECT_FALSE(pvx::ChangeFormatFilter(16, 2).CanConvert());
    EXPECT_FALSE(pvx::ConvertFormat(rgb, 3));
    // An unknown target format is refused without touching the image, unlike the wrapper's failed
    // change of pixel size, which leaves it not valid.
    EXPECT_EQ(rgb.format, pvx::kRgb);

    pvx::SimpleImage bgr;
    Fill(bgr, 1, 1, pvx::kBgr, {30, 20, 10});
    pvx::SimpleImage rgba;
    pvx::ChangeFormatFilter toRgba(pvx::kBgr, pvx::kRgba);
    // Two things must happen on this path: the channels are put in RGB order and an opaque alpha
    // is added.
    pvx::ApplyFilter(rgba, bgr, toRgba);
    EXPECT_EQ(Bytes(rgba), (std::vector<uint8_t>{10, 20, 30, 255}));
    pvx::SimpleImage grey;
    pvx::ChangeFormatFilter toGrey(pvx::kRgba, pvx::kLuminance);
    pvx::ApplyFilter(grey, rgba, toGrey);
    EXPECT_EQ(Bytes(grey), (std::vector<uint8_t>{18}));
    pvx::SimpleImage back;
    pvx::ChangeFormatFilter fromGrey(pvx::kLuminance, pvx::kBgr);
    pvx::ApplyFilter(back, grey, fromGrey);
    EXPECT_EQ(back.format, pvx::kBgr);
    // The colour was lost in the grey step, so all three channels come back as 18.
    EXPECT_EQ(Bytes(back), (std::vector<uint8_t>{18, 18, 18}));
}

TEST(PvxFilters, KeyColourBecomesTransparent)
{
    pvx::SimpleImage rgb;
    // The second pixel misses the key colour by one in blue, so it shows that all three channels
    // must match exactly.
    Fill(rgb, 2, 1, pvx::kRgb, {10, 20, 30, 10, 20, 31});
    pvx::FilterRGB2RGBA filter;
    filter.useKey = true;
    filter.keyColour[0] = 10;
    filter.keyColour[1] = 20;
    filter.keyColour[2] = 30;
    pvx::SimpleImage rgba;
    filter.Apply(rgb, rgba);
    EXPECT_EQ(rgba.format, pvx::kRgba);
    // A keyed pixel keeps its colour bytes and only its alpha becomes 0; dropping the alpha below
    // therefore gives back the source's pixels.
    EXPECT_EQ(Bytes(rgba), (std::vector<uint8_t>{10, 20, 30, 0, 10, 20, 31, 255}));

    pvx::SimpleImage dropped;
    pvx::FilterRGBA2RGB().Apply(rgba, dropped);
    EXPECT_EQ(Bytes(dropped), (std::vector<uint8_t>{10, 20, 30, 10, 20, 31}));
}

TEST(PvxFilters, GreyWeighsTheChannelsAndTruncates)
{
    // The BGR case holds pure red: 0.299 x 255 = 76.245 gives 76, while reading it as RGB would
    // give 29. Green gives 149.685, cut to 149 rather than rounded to 150. The alpha of 7 must
    // have no influence.
    const struct {
        int format;
        std::vector<uint8_t> pixel;
        uint8_t grey;
    } cases[] = {
        {pvx::kBgr, {0, 0, 255}, 76},
        {pvx::kRgb, {0, 255, 0}, 149},
        {pvx::kRgb, {255, 255, 255}, 255},
        {pvx::kRgba, {255, 0, 0, 7}, 76},
    };
    for (const auto& c : cases) {
        pvx::SimpleImage source, grey;
        Fill(source, 1, 1, c.format, c.pixel);
        pvx::FilterGrayscale().Apply(source, grey);
        EXPECT_EQ(grey.format, pvx::kLuminance);
        EXPECT_EQ(Bytes(grey), std::vector<uint8_t>{c.grey}) << c.format;
    }

    // Floating samples keep the unrounded sum; 16-bit ones truncate.
    pvx::SimpleImage floats, greyFloats;
    ASSERT_TRUE(floats.Create(1, 1, pvx::kRgb, pvx::kFloat32));
    reinterpret_cast<float*>(floats.data)[0] = 1.0f;
    reinterpret_cast<float*>(floats.data)[1] = 0.0f;
    reinterpret_cast<float*>(floats.data)[2] = 0.0f;
    pvx::FilterGrayscale().Apply(floats, greyFloats);
    EXPECT_FLOAT_EQ(reinterpret_cast<float*>(greyFloats.data)[0], 0.299f);
    pvx::SimpleImage words, greyWords;
    ASSERT_TRUE(words.Create(1, 1, pvx::kRgb, pvx::kUInt16));
    std::fill_n(reinterpret_cast<uint16_t*>(words.data), 3, uint16_t{1000});
    // Red alone is one higher, so the weighted sum is 1000.299 and the stored word 1000.
    reinterpret_cast<uint16_t*>(words.data)[0] = 1001;
    pvx::FilterGrayscale().Apply(words, greyWords);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(greyWords.data)[0], 1000);
}

TEST(PvxFilters, CompoundRunsItsFiltersInOrder)
{
    pvx::SimpleImage rgb;
    Fill(rgb, 1, 1, pvx::kRgb, {10, 20, 30});
    // The swap turns the pixel into 30, 20, 10, then an alpha is added and dropped again. The last
    // filter sets the format, so the result is labelled RGB although its bytes stay swapped.
    pvx::CompoundFilter compound;
    compound.AddFilter(new pvx::FilterRGB2BGR);
    compound.AddFilter(new pvx::FilterRGB2RGBA);
    compound.AddFilter(new pvx::FilterRGBA2RGB);
    // The compound is the filter's only holder, so the test must not delete what it passed to
    // AddFilter.
    EXPECT_EQ(compound.filters.front()->refCount, 1);
    pvx::SimpleImage out;
    compound.Apply(rgb, out);
    EXPECT_EQ(out.format, pvx::kRgb);
    EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{30, 20, 10}));

    // Without filters the source is copied.
    pvx::CompoundFilter empty;
    pvx::SimpleImage copy;
    empty.Apply(rgb, copy);
    EXPECT_EQ(Bytes(copy), (std::vector<uint8_t>{10, 20, 30}));
}

TEST(PvxFilters, BilinearResize)
{
    pvx::SimpleImage line, wide;
    Fill(line, 2, 1, pvx::kLuminance, {0, 200});
    // The arguments are width, height and kernel; 2 selects bilinear. For 8-bit samples both ends
    // meet the source's ends, so the middle pixel lies halfway: 100.
    pvx::FilterResize resize(3, 1, 2);
    pvx::ApplyFilter(wide, line, resize);
    EXPECT_EQ(Bytes(wide), (std::vector<uint8_t>{0, 100, 200}));

    pvx::SimpleImage dot, block;
    Fill(dot, 1, 1, pvx::kRgb, {9, 8, 7});
    resize.SetSize(4, 4, 2);
    resize.Apply(dot, block);
    std::vector<uint8_t> replicated;
    for (int i = 0; i < 16; ++i)
        replicated.insert(replicated.end(), {9, 8, 7});
    // A single source pixel has no neighbour to blend with, so all 16 destination pixels repeat
    // it.
    EXPECT_EQ(Bytes(block), replicated);

    // Wider samples divide the steps by the destination size: the last
    // pixel falls short of the last source pixel.
    pvx::SimpleImage floats, wideFloats;
    ASSERT_TRUE(floats.Create(2, 1, pvx::kLuminance, pvx::kFloat32));
    reinterpret_cast<float*>(floats.data)[0] = 0.0f;
    reinterpret_cast<float*>(floats.data)[1] = 300.0f;
    pvx::FilterResize(3, 1, 2).Apply(floats, wideFloats);
    const float* out = reinterpret_cast<const float*>(wideFloats.data);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[1], 100.0f, 0.01f);
    // The step is 1/3 of a source pixel, so positions 0, 1/3 and 2/3 give 0, 100 and 200; the
    // source's 300 is not reached.
    EXPECT_NEAR(out[2], 200.0f, 0.02f);
}

TEST(PvxFilters, NearestResizeCopiesPixels)
{
    pvx::SimpleImage small, large;
    Fill(small, 2, 2, pvx::kLuminance, {1, 2, 3, 4});
    pvx::FilterResize(4, 4, 1).Apply(small, large);
    // Kernel 1 doubles each pixel in both directions, so every source value fills a 2x2 block and
    // no new values appear.
    EXPECT_EQ(Bytes(large), (std::vector<uint8_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    pvx::SimpleImage shrunk;
    pvx::FilterResize(2, 2, 1).Apply(large, shrunk);
    pvx::SimpleImage grid, picked;
    std::vector<uint8_t> cells(16);
    for (int i = 0; i < 16; ++i)
        cells[i] = static_cast<uint8_t>(i);
    Fill(grid, 4, 4, pvx::kLuminance, cells);
    pvx::FilterResize(2, 2, 1).Apply(grid, picked);
    // Each cell holds its own index, so the result names the pixels taken: columns 0 and 2 of rows
    // 0 and 2, with no averaging.
    EXPECT_EQ(Bytes(picked), (std::vector<uint8_t>{0, 2, 8, 10}));
}

TEST(PvxFilters, CubicResizeSmoothsRatherThanInterpolates)
{
    pvx::SimpleImage flat, resized;
    Fill(flat, 3, 3, pvx::kLuminance, std::vector<uint8_t>(9, 120));
    pvx::FilterResize(5, 4, 3).Apply(flat, resized);
    // Smoothing a constant image must return the constant, at the edges too; weights that did not
    // add up to one would show here. 5 x 4 pixels make 20 values.
    EXPECT_EQ(Bytes(resized), std::vector<uint8_t>(20, 120));

    // On a source pixel: (left + 4 centre + right) / 6 along each axis.
    pvx::SimpleImage line, same;
    Fill(line, 3, 2, pvx::kLuminance, {0, 60, 0, 0, 60, 0});
    // The width is unchanged, so the columns fall on source columns; both source rows are equal,
    // so the vertical pass changes nothing and the horizontal weights can be read off.
    pvx::FilterResize(3, 4, 3).Apply(line, same);
    EXPECT_EQ(same.rows[0][1], 40);  // 240 x 0.1666666666667 x 6 x 0.1666666666667 = 40.0000..
    // At the edge the missing left neighbour counts as the edge pixel: (0 + 4 x 0 + 60) / 6 = 10.
    EXPECT_EQ(same.rows[0][0], 10);

    // Too small a source leaves the destination unfilled but created.
    pvx::SimpleImage tiny, out;
    Fill(tiny, 1, 1, pvx::kLuminance, {5});
    pvx::FilterResize(3, 3, 3).Apply(tiny, out);
    EXPECT_EQ(out.width, 3);
    EXPECT_TRUE(out.valid);
}

TEST(PvxFilters, ResizeToNothingOrTheSameSize)
{
    pvx::SimpleImage source, destination;
    Fill(source, 2, 1, pvx::kLuminance, {1, 2});
    pvx::FilterResize(0, 5, 2).Apply(source, destination);
    // A zero width makes the filter return without creating anything; the destination is still its
    // 1x1 placeholder.
    EXPECT_EQ(destination.width, 1);
    pvx::FilterResize(2, 1, 2).Apply(source, destination);
    // Source and target sizes are equal here, so the pixels arrive unchanged.
    EXPECT_EQ(Bytes(destination), (std::vector<uint8_t>{1, 2}));
    // An unknown kernel creates the destination and fills nothing.
    pvx::FilterResize(4, 2, 7).Apply(source, destination);
    EXPECT_EQ(destination.width, 4);
    EXPECT_EQ(destination.height, 2);
}

TEST(PvxFilters, NoKernelResizesThirtyTwoBitIntegerSamples)
{
    // The destination already has the target's geometry, so what it held
    // shows that no kernel wrote into it.
    pvx::SimpleImage source, destination;
    ASSERT_TRUE(source.Create(2, 2, pvx::kLuminance, pvx::kInt32));
    ASSERT_TRUE(destination.Create(4, 4, pvx::kLuminance, pvx::kInt32));
    // The source holds 100 to 103, none of them the 7 put in the destination, so a copied or
    // blended sample could not pass unnoticed.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<int32_t*>(source.rows[y])[x] = 100 + y * 2 + x;
    for (int y = 0; y < 4; ++y)
        std::fill_n(reinterpret_cast<int32_t*>(destination.rows[y]), 4, 7);
    for (int kernel : {1, 2, 3}) {
        pvx::FilterResize(4, 4, kernel).Apply(source, destination);
        EXPECT_EQ(destination.width, 4) << kernel;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(reinterpret_cast<const int32_t*>(destination.rows[y])[x], 7) << kernel;
    }
}

TEST(PvxLibrary, MissingLibraryThrowsItsMessage)
{
    // Constructing the DLL does not open anything, so a wrong path fails in Load and not here. The
    // Ref deletes the object when the test ends.
    pvx::Ref<pvx::DLL> library(new pvx::DLL("/nonexistent/libnothing.so"));
    try {
        library->Load();
        FAIL() << "loaded a library that does not exist";
    } catch (const pvx::Exception& error) {
        // The text is compared exactly, including the double space and the line break, so a change
        // of wording in Load must be made here too.
        EXPECT_EQ(error.GetMessage(),
                  "Can't  find DLL '/nonexistent/libnothing.so'. \nTry reinstalling the application");
        pvx::Exception copy = error;
        EXPECT_EQ(copy.GetMessage(), error.GetMessage());
    }
    // The failed Load stored no module, so the lookup answers null instead of reaching into a
    // library.
    EXPECT_EQ(library->GetFunction("anything"), nullptr);
}

TEST(PvxLibrary, LoadedLibraryAnswersItsExportsOnly)
{
    // The C maths library is on every system that runs the program.
    pvx::Ref<pvx::DLL> library(new pvx::DLL("/lib/x86_64-linux-gnu/libm.so.6"));
    ASSERT_NO_THROW(library->Load());
    EXPECT_EQ(library->GetFunction("no_such_export"), nullptr);
    // The lookup returns an untyped pointer; the cast must match the C signature of cos. The
    // pointer may be called only while the Ref keeps the library loaded.
    auto cosine = reinterpret_cast<double (*)(double)>(library->GetFunction("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(PvxLibrary, FormatString)
{
    std::string text = "old";
    pvx::FormatString(text, "Photo%03d", 7);
    EXPECT_EQ(text, "Photo007");
    // FormatString writes into a string and returns nothing, so each case runs a small lambda that
    // hands its string over.
    const struct {
        const char* expected;
        std::string result;
    } cases[] = {
        {"lib 'x' 100%",
         [] {
             std::string s;
             pvx::FormatString(s, "lib '%s' %d%%", "x", 100);
             return s;
         }()},
        {"[      3.14]",
         [] {
             std::string s;
             // Width and precision come from the arguments, before the value: 3.14 is padded on
             // the left to ten characters.
             pvx::FormatString(s, "[%*.*f]", 10, 2, 3.14159);
             return s;
         }()},
        {"a c",
         [] {
             std::string s;
             pvx::FormatString(s, "%s %c", "a", 'c');
             return s;
         }()},
        {"1.500000e+300",
         [] {
             std::string s;
             // A large exponent keeps the scientific form short, so it fits the fixed bound used
             // for this conversion.
             pvx::FormatString(s, "%e", 1.5e300);
             return s;
         }()},
        {"abc",
         [] {
             std::string s;
             // The precision limits the string both in the estimate, min(6, 3) = 3, and in the
             // output.
             pvx::FormatString(s, "%.3s", "abcdef");
             return s;
         }()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected);
}
