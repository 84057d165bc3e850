// The layer's own bitmap font in two faces, fixed-width so that text measures as count x advance. The
// glyphs are tables in the source, so a picture with text in it hashes the same on every host.
#pragma once

enum FontFace { FACE_SYSTEM = 0, FACE_NARROW = 1 };

struct FaceMetrics {
    int advance;     // pixels from one character cell to the next
    int line_height; // pixels from one line to the next; a cell is advance x line_height
};

FaceMetrics MetricsOf(FontFace face);
// True when the pixel (column, row) of the character's cell is set. Characters outside the face's set draw
// as blanks.
bool GlyphPixel(FontFace face, wchar_t c, int column, int row);
