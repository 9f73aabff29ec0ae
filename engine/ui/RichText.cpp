/*
 * Breaks a list of elements into lines of pieces, then places and draws them. Changes to the
 * elements or wrapping options mark the layout dirty and run formatText at once; a size set from
 * outside only marks it, and the next draw or query does the work. formatText fills mLines, with
 * addText splitting text into labels, then sizes the widget if it adapts and positions the pieces.
 * Labels are drawn by hand in draw, while custom nodes become real children and are drawn with
 * them.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

namespace {
// Index just after the UTF-8 character starting at i.
size_t nextChar(const std::string& s, size_t i) {
    // Moves at least one byte, then skips continuation bytes (10xxxxxx), so a two-byte character
    // at 0 gives 2 and callers always advance.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}
}  // namespace

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity,
                                         const std::string& text, const std::string& fontName,
                                         float fontSize) {
    auto* e = new RichElementText(tag, color, opacity, text, fontName, fontSize > 0.f ? fontSize : 1.f);
    // The element is returned autoreleased, so a caller that wants to keep it must have it
    // retained.
    e->autorelease();
    return e;
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity) {
    auto* e = new RichElementNewLine(tag, color, opacity);
    e->autorelease();
    return e;
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity,
                                                     Node* node) {
    // The null result can be passed straight on, as pushBackElement and insertElement ignore null.
    if (!node) return nullptr;
    auto* e = new RichElementCustomNode(tag, color, opacity, node);
    e->autorelease();
    return e;
}

RichText* RichText::create() {
    return createNode<RichText>();
}

bool RichText::init() {
    if (!Widget::init()) return false;
    return true;
}

void RichText::pushBackElement(RichElement* element) {
    if (!element) return;
    mElements.pushBack(element);
    // The flag has to be set first, because formatText returns at once on a clean layout.
    mDirty = true;
    formatText();
}

void RichText::insertElement(RichElement* element, size_t index) {
    if (!element) return;
    mElements.insert(std::min(index, mElements.size()), element);
    mDirty = true;
    formatText();
}

void RichText::removeElement(size_t index) {
    if (index >= mElements.size()) return;
    mElements.erase(index);
    mDirty = true;
    formatText();
}

void RichText::removeElement(RichElement* element) {
    // An element that is not in the list leaves the present layout untouched.
    if (!mElements.eraseObject(element)) return;
    mDirty = true;
    formatText();
}

void RichText::removeAllElements() {
    mElements.clear();
    mDirty = true;
    formatText();
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    mAdapt = ignore;
    mDirty = true;
    formatText();
}

void RichText::setWrapWidth(float width) {
    mWrapWidth = std::max(0.f, width);
    mDirty = true;
    formatText();
}

void RichText::setVerticalSpace(float space) {
    mVerticalSpace = std::max(0.f, space);
    mDirty = true;
    formatText();
}

void RichText::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    // Sizes that formatText sets itself must not mark the layout dirty, or an adapting widget
    // would be laid out again on every draw.
    if (!mSettingOwnSize) mDirty = true;
}

void RichText::newLine() {
    mLines.emplace_back();
}

// Appends one element's text to the last line, which must already exist. Words that fit collect in
// run, and flush turns run into a single label when the line or the element ends, so a label never
// spans two lines or two styles. A maxWidth of 0 or less breaks only at '\n'.
void RichText::addText(const RichElementText& e, float maxWidth) {
    const std::string& font = e.getFontName();
    const float fs = e.getFontSize();
    draw::TextStyle probe;
    // The sample supplies a height for lines without glyphs, such as the middle line of "a\n\nb".
    probe.text = "Ag";
    probe.font = font;
    probe.fontSize = fs;
    const float lineHeight = draw::labelSize(draw::createLabel(probe)).height;
    std::string run;  // text of this element on the current line
    auto flush = [&] {
        if (run.empty()) return;
        draw::TextStyle style = probe;
        style.text = run;
        style.color = e.getColor();
        Piece p;
        p.node = draw::createLabel(style);
        p.text = run;
        // Opacity stays out of the label's style and is applied in draw.
        p.opacity = e.getOpacity();
        // Looked up on each flush, because newLine may reallocate the vector.
        Line& line = mLines.back();
        Size s = draw::labelSize(p.node);
        line.width += s.width;
        line.height = std::max(line.height, s.height);
        line.pieces.push_back(std::move(p));
        run.clear();
    };
    auto width = [&](const std::string& s) { return draw::measureText(s, font, fs); };
    const std::string& text = e.getText();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            // The pending run belongs to the line that is ending, so it must be flushed before
            // newLine.
            flush();
            if (mLines.back().height <= 0.f) mLines.back().height = lineHeight;
            newLine();
            ++i;
            continue;
        }
        // The next word with the spaces before it.
        size_t j = i;
        while (j < text.size() && text[j] == ' ') ++j;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
        // Spaces stay at the front of the word after them: "ab  cd" splits into "ab" and "  cd",
        // and trailing spaces form a word of their own.
        std::string word = text.substr(i, j - i);
        i = j;
        if (maxWidth <= 0.f) {
            run += word;
            continue;
        }
        // The line's width leaves out the unflushed run, so both are added. With a limit of 100, a
        // line of 40, a run of 30 and a word of 35 make 105, and the word wraps.
        float used = mLines.back().width + width(run);
        if (used + width(word) <= maxWidth) {
            run += word;
            continue;
        }
        // Does not fit: start a new line (dropping the leading spaces) unless the line is empty.
        if (used > 0.f) {
            flush();
            newLine();
            size_t k = word.find_first_not_of(' ');
            word = k == std::string::npos ? std::string() : word.substr(k);
        }
        // A word wider than a whole line is cut by characters.
        while (!word.empty() && width(word) > maxWidth) {
            // Looks for the longest prefix of whole characters that fits. If each character is 10
            // wide and the limit is 35, "abcdefgh" gives the lines "abc" and "def", and "gh" stays
            // in run for whatever follows.
            size_t cut = 0;
            while (cut < word.size()) {
                size_t next = nextChar(word, cut);
                if (width(word.substr(0, next)) > maxWidth) break;
                cut = next;
            }
            // Taking one character regardless guarantees progress; with a cut of 0 the loop would
            // never end.
            if (cut == 0) cut = nextChar(word, 0);  // one character wider than the line
            run = word.substr(0, cut);
            flush();
            newLine();
            word = word.substr(cut);
        }
        run += word;
    }
    flush();
    if (mLines.back().height <= 0.f && !mLines.back().pieces.empty()) mLines.back().height = lineHeight;
}

void RichText::formatText() {
    if (!mDirty) return;
    mDirty = false;
    // Custom nodes of the previous layout.
    for (const Line& l : mLines)
        for (const Piece& p : l.pieces)
            if (p.custom && p.node->getParent() == this) removeChild(p.node.get(), false);
    // Cleared only after the detaching above, which finds the old custom nodes through these
    // lines.
    mLines.clear();
    // addText and the custom branch write to the last line, so there must be one before the first
    // element.
    newLine();
    const float maxWidth = mAdapt ? mWrapWidth : mContentSize.width;
    for (RichElement* e : mElements) {
        switch (e->getType()) {
            case RichElement::Type::Text:
                addText(static_cast<const RichElementText&>(*e), maxWidth);
                break;
            case RichElement::Type::NewLine:
                newLine();
                break;
            case RichElement::Type::Custom: {
                Node* n = static_cast<RichElementCustomNode*>(e)->getNode();
                if (n->getParent() && n->getParent() != this) break;  // it lives elsewhere now
                const Size s = n->getContentSize();
                const float w = s.width * std::fabs(n->getScaleX()), h = s.height * std::fabs(n->getScaleY());
                // Wraps only when the line already holds something, so a node wider than the limit
                // does not leave an empty line above it.
                if (maxWidth > 0.f && mLines.back().width > 0.f && mLines.back().width + w > maxWidth)
                    newLine();
                Piece p;
                p.node = n;
                p.custom = true;
                // Taken after the possible newLine, which could invalidate an earlier reference.
                Line& line = mLines.back();
                line.width += w;
                line.height = std::max(line.height, h);
                line.pieces.push_back(std::move(p));
                break;
            }
        }
    }
    // Drops the empty line left by a final break, so "a\n" counts as one line; the first line
    // always stays.
    if (mLines.size() > 1 && mLines.back().pieces.empty() && mLines.back().height <= 0.f) mLines.pop_back();

    float total = 0.f, widest = 0.f;
    for (const Line& l : mLines) {
        total += l.height;
        widest = std::max(widest, l.width);
    }
    if (mLines.size() > 1) total += mVerticalSpace * static_cast<float>(mLines.size() - 1);
    if (mAdapt) {
        mSettingOwnSize = true;
        setContentSize({widest, total});
        mSettingOwnSize = false;
    }
    // Lines from the top; pieces on the line's bottom.
    float y = mContentSize.height;
    for (Line& l : mLines) {
        // y becomes the bottom of the line. In a widget 70 high, lines of 20 with a space of 5 sit
        // at 50, 25 and 0.
        y -= l.height;
        float x = 0.f;
        for (Piece& p : l.pieces) {
            Node* n = p.node.get();
            const Size s = n->getContentSize();
            if (p.custom) {
                const float w = s.width * std::fabs(n->getScaleX()), h = s.height * std::fabs(n->getScaleY());
                // A custom node keeps its own anchor, so the anchor's share of the scaled size is
                // added; labels simply have theirs set to zero.
                n->setPosition(x + n->getAnchorPoint().x * w, y + n->getAnchorPoint().y * h);
                if (!n->getParent()) addChild(n);
                x += w;
            } else {
                n->setAnchorPoint({0.f, 0.f});
                n->setPosition(x, y);
                x += s.width;
            }
        }
        y -= mVerticalSpace;
    }
}

size_t RichText::getLineCount() {
    formatText();
    return mLines.size();
}

// Wrapped lines are joined with '\n' as well, and spaces dropped at a wrap are absent, so the
// result can differ from the elements' text. Custom nodes add nothing.
std::string RichText::getPlainText() {
    formatText();
    std::string out;
    for (size_t i = 0; i < mLines.size(); ++i) {
        if (i) out += '\n';
        for (const Piece& p : mLines[i].pieces) out += p.text;
    }
    return out;
}

void RichText::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                    const Color3B& color) {
    // Catches up with a size change that only marked the layout dirty. Piece opacity then scales
    // the widget's: 128 and 128 give 16384 / 255 = 64.
    formatText();
    for (const Line& l : mLines)
        for (const Piece& p : l.pieces)
            if (!p.custom)
                draw::visitRenderer(p.node, renderer, transform,
                                    static_cast<uint8_t>(unsigned(opacity) * p.opacity / 255), color);
}

}  // namespace eng::ui
