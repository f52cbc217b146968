#pragma once
// A text label: string, font (settable at run time), size, colour, alignment, wrapping and overflow.
// Right-to-left and mixed strings are ordered and shaped; missing glyphs come from the fallback fonts.
// The layout is cached and recomputed only when something it depends on changes.
#include <memory>
#include <string>

#include "engine/ui/Graphic.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/TextLayout.hpp"

namespace engine {

class Font;

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic, public ILayoutElement {
  public:
    Text();

    const std::string& text() const { return text_; }
    void setText(std::string s);
    // A TTF path or a font file name ("DejaVuSans"); an unknown font keeps the default, with a log line.
    const std::string& fontName() const { return fontName_; }
    void setFontName(std::string name);
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> f);
    int fontSize() const { return fontSize_; }
    void setFontSize(int s);

    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.f;

    // The current layout (recomputed when stale).
    const TextLayoutResult& layout();
    // How many times the layout was computed (an unchanged label does not recompute).
    int layoutCount() const { return layoutCount_; }

    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }

    void buildMeshes(std::vector<UiMesh>& out) override;

  private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        int size = 0;
        float ppu = 1, wrapWidth = -1, spacing = 1;
        bool operator==(const Key&) const = default;
    };
    Key currentKey(bool forPreferred) const;
    float pixelsPerUnit() const;

    std::string text_;
    std::string fontName_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    Key key_;
    bool valid_ = false;
    TextLayoutResult layout_;
    int layoutCount_ = 0;
    mutable Key prefKey_;
    mutable bool prefValid_ = false;
    mutable TextLayoutResult prefLayout_;
    // The last meshes and what they were built from, reused while nothing changes.
    struct MeshKey {
        int layoutCount = -1;
        Rect rect;
        Color color;
        TextAnchor alignment = TextAnchor::UpperLeft;
        VerticalWrapMode vertical = VerticalWrapMode::Truncate;
        bool operator==(const MeshKey&) const = default;
    };
    MeshKey meshKey_;
    std::vector<UiMesh> meshCache_;
};

}  // namespace engine
