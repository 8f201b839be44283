// The test fixture over the wired codec.
#pragma once

#include "CodecWiring.h"

#include <gtest/gtest.h>

namespace codectest {

class Codec : public ::testing::Test {
protected:
    void SetUp() override { w = &Wired(); }

    Ref<ISerializer> NewSerializer(bool compressed = false)
    {
        Ref<ISerializer> s;
        EXPECT_EQ(w->factory->CreateSerializer(s.OutParam()), 0);
        QueryRef<ICompessableSerializer>(s.Get())->SetCompressed(compressed);
        return s;
    }
    Ref<IDeserializer> NewDeserializer()
    {
        Ref<IDeserializer> d;
        EXPECT_EQ(w->factory->CreateDeserializer(d.OutParam()), 0);
        return d;
    }
    static void Begin(ISerializer* s) { EXPECT_EQ(QueryRef<IStringSerializer>(s)->BeginDocument(), 0); }
    // The document text after Finish.
    static std::string Finish(ISerializer* s, int expected = 0)
    {
        Ref<IStringSerializer> doc = QueryRef<IStringSerializer>(s);
        EXPECT_EQ(doc->Finish(), expected);
        Ref<IString> text;
        doc->GetString(text.OutParam());
        return text ? text->GetString() : "";
    }
    static int Load(IDeserializer* d, const std::string& text, const char* key = nullptr)
    {
        if (key != nullptr)
            QueryRef<ICompessableDeserializer>(d)->SetKey(key);
        Ref<IString> source = Ref<IString>::Adopt(String::Create(text));
        Ref<IStringDeserializer> doc = QueryRef<IStringDeserializer>(d);
        doc->SetString(source.Get());
        return doc->Load();
    }

    Wiring* w = nullptr;
};

}  // namespace codectest
