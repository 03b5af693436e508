/*
 * Finds the level mode's row in a fixed table and puts its bitmap and captions on the picture
 * control. The table holds text ids rather than texts, which are looked up at each call.
 */
#include "controls/LevelModeDiagram.h"

#include "controls/CImageExt.h"
#include "controls/WidgetTexts.h"

#include <array>
#include <vector>

namespace {

struct DiagramCaption
{
    uint32_t textId;
    int x;
    int y;
    int width;
    bool bold;
};

struct LevelDiagram
{
    int mode;
    int bitmapId;
    std::vector<DiagramCaption> captions;
};

// Bitmap ids don't follow the mode by a fixed step (mode 5 has 464, mode 7 has 468, mode 8 has
// 467), so each row names its own.
const std::array<LevelDiagram, 6>& LevelDiagrams()
{
    static const std::array<LevelDiagram, 6> diagrams = {{
        {3, 462, {{629, 115, 20, 60, false}, {630, 141, 167, 60, true}}},
        {4, 463, {{629, 50, 20, 60, false}, {631, 152, 90, 100, true}}},
        {5, 464, {{629, 77, 17, 60, false}, {632, 95, 162, 60, true}, {633, 187, 190, 30, false}}},
        {6, 466, {{634, 53, 20, 100, false}, {630, 105, 145, 60, true}}},
        {7, 468, {{634, 49, 20, 100, false}, {635, 183, 20, 100, false}, {636, 155, 165, 45, true}}},
        {8, 467, {{634, 50, 20, 100, false}, {632, 73, 190, 60, true}, {633, 195, 205, 30, false}}},
    }};
    return diagrams;
}

} // namespace

void ShowLevelModeDiagram(CImageExt* image, int levelMode)
{
    if (!image) {
        return;
    }
    for (const LevelDiagram& diagram : LevelDiagrams()) {
        if (diagram.mode != levelMode) {
            continue;
        }
        // Every caption starts as a copy of this label and so shares the parent's font; without a
        // parent the label's own default stays.
        CImageLabel base;
        if (image->parentWidget()) {
            base.SetFont(image->parentWidget()->font());
        }
        image->SetBitmapResource(diagram.bitmapId);
        // Captions are added, not replaced, so those of the mode shown before must go first.
        image->RemoveAllLabels();
        for (const DiagramCaption& caption : diagram.captions) {
            CImageLabel label = base;
            label.m_text = MessageText(caption.textId);
            label.m_x = caption.x;
            label.m_y = caption.y;
            label.m_width = caption.width;
            label.SetFontStyle(caption.bold, false, false);
            image->AddLabelScaled(label);
        }
        image->Redraw();
        return;
    }
}
