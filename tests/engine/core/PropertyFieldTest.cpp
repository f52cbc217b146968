/*
 * Registers two small components and checks that a property field sets values through the setter
 * and writes them out through the getter. A field is looked up by name on the derived type, and
 * the component pointer is converted to the type that declares it before the field is used.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

namespace {
class Gauge : public Component {
  public:
    int level() const { return level_; }
    void setLevel(int v) {
        // Clamping makes the setter visible: 42 is stored as 10, which a direct write to the
        // member would not do.
        level_ = std::clamp(v, 0, 10);
        ++sets;
    }
    int sets = 0;

  private:
    int level_ = 3;
};
// The getter and setter are the base's.
class BigGauge : public Gauge {};
}  // namespace

ENGINE_COMPONENT(Gauge, "Tests.Gauge") { t.property("level", &Gauge::level, &Gauge::setLevel); }
ENGINE_COMPONENT(BigGauge, "Tests.BigGauge") {
    t.base<Gauge>();
    t.property("bigLevel", &Gauge::level, &Gauge::setLevel);
}

TEST(PropertyField, ReadsGoThroughTheSetterAndWritesThroughTheGetter) {
    const TypeInfo* type = TypeRegistry::get().find<BigGauge>();
    ASSERT_NE(type, nullptr);
    BigGauge g;
    ReadContext read;
    WriteContext write;
    struct Case {
        const char* field;
        nlohmann::json value;
        bool ok;
        int level;
    };
    // The rows share one component, so their order matters: the failed read in the third row must
    // leave the 10 set by the second.
    const Case cases[] = {{"level", 7, true, 7}, {"bigLevel", 42, true, 10}, {"level", "seven", false, 10}};
    for (const Case& c : cases) {
        const TypeInfo* declaring = nullptr;
        const FieldInfo* f = type->findField(c.field, &declaring);
        ASSERT_NE(f, nullptr) << c.field;
        // "level" is declared by Gauge and "bigLevel" by BigGauge, so the pointer has to match
        // whichever type findField reported.
        void* self = declaring->fromComponent(&g);
        EXPECT_EQ(f->read(self, c.value, read), c.ok) << c.field;
        EXPECT_EQ(g.level(), c.level) << c.field;
        EXPECT_EQ(f->write(self, write), nlohmann::json(c.level)) << c.field;
        EXPECT_EQ(f->kind, FieldKind::Int);
    }
    EXPECT_EQ(g.sets, 2);  // a value that does not read never reaches the setter
}

TEST(PropertyField, TransformRegistersItsPose) {
    const TypeInfo* type = TypeRegistry::get().find("Transform");
    ASSERT_NE(type, nullptr);
    for (const char* name : {"position", "localPosition", "rotation", "localRotation", "scale", "localScale"})
        EXPECT_NE(type->findField(name), nullptr) << name;
}
