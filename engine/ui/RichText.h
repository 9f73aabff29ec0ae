// Rich text: a run of elements (texts with their own colour, opacity, font and size; line breaks;
// custom nodes) laid out in lines. With content adaptation on (the default) the widget takes the
// size of its contents and wraps only at an explicit wrap width; with it off, lines wrap at the
// widget's width. Lines are stacked from the top and the pieces of a line sit on its bottom.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/UiDraw.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class RichElement : public Ref {
public:
    enum class Type { Text, NewLine, Custom };
    Type getType() const { return mType; }
    int getTag() const { return mTag; }
    const Color3B& getColor() const { return mColor; }
    uint8_t getOpacity() const { return mOpacity; }

protected:
    RichElement(Type t, int tag, const Color3B& c, uint8_t o) : mType(t), mTag(tag), mColor(c), mOpacity(o) {}
    Type mType;
    int mTag;
    Color3B mColor;
    uint8_t mOpacity;
};

class RichElementText : public RichElement {
public:
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);
    const std::string& getText() const { return mText; }
    const std::string& getFontName() const { return mFont; }
    float getFontSize() const { return mFontSize; }

private:
    RichElementText(int tag, const Color3B& c, uint8_t o, const std::string& text, const std::string& font,
                    float size)
        : RichElement(Type::Text, tag, c, o), mText(text), mFont(font), mFontSize(size) {}
    std::string mText, mFont;
    float mFontSize;
};

class RichElementNewLine : public RichElement {
public:
    static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);

private:
    RichElementNewLine(int tag, const Color3B& c, uint8_t o) : RichElement(Type::NewLine, tag, c, o) {}
};

class RichElementCustomNode : public RichElement {
public:
    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* node);
    Node* getNode() const { return mNode.get(); }

private:
    RichElementCustomNode(int tag, const Color3B& c, uint8_t o, Node* n)
        : RichElement(Type::Custom, tag, c, o), mNode(n) {}
    RefPtr<Node> mNode;
};

class RichText : public Widget {
public:
    static RichText* create();
    bool init() override;

    void pushBackElement(RichElement* element);
    void insertElement(RichElement* element, size_t index);
    void removeElement(size_t index);
    void removeElement(RichElement* element);
    void removeAllElements();
    const RefVector<RichElement*>& getElements() const { return mElements; }

    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return mAdapt; }
    // With adaptation on: 0 means no wrapping.
    void setWrapWidth(float width);
    float getWrapWidth() const { return mWrapWidth; }
    void setVerticalSpace(float space);

    // Lays the elements out now (also done before drawing and when reading the size).
    void formatText();
    size_t getLineCount();
    // The plain text of all text elements, lines joined with '\n' (for tests and dumps).
    std::string getPlainText();

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;

protected:
    struct Piece {
        RefPtr<Node> node;  // a label (private) or the custom node (a child)
        bool custom = false;
        std::string text;
        uint8_t opacity = 255;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0.f, height = 0.f;
    };
    void addText(const RichElementText& e, float maxWidth);
    void newLine();

    RefVector<RichElement*> mElements;
    std::vector<Line> mLines;
    bool mAdapt = true;
    float mWrapWidth = 0.f;
    float mVerticalSpace = 0.f;
    bool mDirty = true;
    bool mSettingOwnSize = false;
};

}  // namespace eng::ui
