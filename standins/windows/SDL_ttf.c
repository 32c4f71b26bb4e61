/* SDL_ttf.dll for the Windows package, on FreeType: the calls the game
 * makes, with SDL_ttf 2.0's signatures and its way of measuring and placing
 * glyphs (whole-pixel metrics from the hinted outline, kerning from the
 * font's kern table, the font's ascent and height), so texts come out the
 * size they have with the real library. Only the unstyled, Latin-1 text calls
 * are here; the real SDL_ttf.dll can take this one's place. */
#include <stdlib.h>
#include <string.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "SDL.h"
#include "SDL_ttf.h"

/* 26.6 fixed point to whole pixels, rounding down and up. */
#define FT_FLOOR(X) (((X) & -64) / 64)
#define FT_CEIL(X) ((((X) + 63) & -64) / 64)

typedef struct {
  int loaded;
  FT_UInt index;
  int minx, maxx, miny, maxy, yoffset, advance;
  int rows, width, pitch; /* 8-bit coverage, one byte per pixel */
  unsigned char *pixels;
} TGlyph;

struct _TTF_Font {
  FT_Face face;
  unsigned char *data; /* the file, which FreeType reads from memory */
  int height, ascent, descent, lineskip;
  TGlyph glyphs[256]; /* Latin-1 text only: one per byte value */
};

static FT_Library Library;
static int InitCount = 0;

DECLSPEC int SDLCALL TTF_Init(void) {
  if (InitCount == 0) {
    FT_Error err = FT_Init_FreeType(&Library);
    if (err) {
      SDL_SetError("Couldn't init FreeType engine (error %d)", (int)err);
      return -1;
    }
  }
  ++InitCount;
  return 0;
}

DECLSPEC int SDLCALL TTF_WasInit(void) { return InitCount; }

DECLSPEC void SDLCALL TTF_Quit(void) {
  if (InitCount > 0 && --InitCount == 0) FT_Done_FreeType(Library);
}

static unsigned char *ReadWhole(const char *file, long *size) {
  SDL_RWops *src = SDL_RWFromFile(file, "rb");
  if (!src) return NULL;
  long n = SDL_RWseek(src, 0, RW_SEEK_END);
  SDL_RWseek(src, 0, RW_SEEK_SET);
  unsigned char *buf = n > 0 ? (unsigned char *)malloc((size_t)n) : NULL;
  if (!buf || SDL_RWread(src, buf, 1, (int)n) != (int)n) {
    free(buf);
    buf = NULL;
    SDL_SetError("Couldn't read %s", file);
  }
  SDL_RWclose(src);
  *size = n;
  return buf;
}

DECLSPEC TTF_Font *SDLCALL TTF_OpenFont(const char *file, int ptsize) {
  if (InitCount == 0) {
    SDL_SetError("Library not initialized");
    return NULL;
  }
  TTF_Font *font = (TTF_Font *)calloc(1, sizeof *font);
  if (!font) {
    SDL_OutOfMemory();
    return NULL;
  }
  long size = 0;
  font->data = ReadWhole(file, &size);
  if (!font->data) {
    free(font);
    return NULL;
  }
  if (FT_New_Memory_Face(Library, font->data, size, 0, &font->face)) {
    SDL_SetError("Couldn't load font file");
    free(font->data);
    free(font);
    return NULL;
  }
  FT_Face face = font->face;
  /* A Unicode map, so Latin-1 bytes are their own character codes. */
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    if ((map->platform_id == 3 && map->encoding_id == 1) || (map->platform_id == 3 && map->encoding_id == 0) ||
        (map->platform_id == 2 && map->encoding_id == 1) || (map->platform_id == 0)) {
      FT_Set_Charmap(face, map);
      break;
    }
  }
  if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, ptsize * 64, 0, 0)) {
    SDL_SetError("Couldn't set font size");
    TTF_CloseFont(font);
    return NULL;
  }
  FT_Fixed scale = face->size->metrics.y_scale;
  font->ascent = FT_CEIL(FT_MulFix(face->ascender, scale));
  font->descent = FT_CEIL(FT_MulFix(face->descender, scale));
  font->height = font->ascent - font->descent + 1;
  font->lineskip = FT_CEIL(FT_MulFix(face->height, scale));
  return font;
}

DECLSPEC void SDLCALL TTF_CloseFont(TTF_Font *font) {
  if (!font) return;
  for (int i = 0; i < 256; ++i) free(font->glyphs[i].pixels);
  if (font->face) FT_Done_Face(font->face);
  free(font->data);
  free(font);
}

/* The metrics and coverage of one character, loaded on first use. */
static TGlyph *FindGlyph(TTF_Font *font, unsigned char ch) {
  TGlyph *g = &font->glyphs[ch];
  if (g->loaded) return g;
  FT_Face face = font->face;
  g->index = FT_Get_Char_Index(face, ch);
  if (FT_Load_Glyph(face, g->index, FT_LOAD_DEFAULT)) {
    SDL_SetError("Couldn't load glyph");
    return NULL;
  }
  FT_GlyphSlot slot = face->glyph;
  FT_Glyph_Metrics *m = &slot->metrics;
  g->minx = FT_FLOOR(m->horiBearingX);
  g->maxx = g->minx + FT_CEIL(m->width);
  g->maxy = FT_FLOOR(m->horiBearingY);
  g->miny = g->maxy - FT_CEIL(m->height);
  g->yoffset = font->ascent - g->maxy;
  g->advance = FT_CEIL(m->horiAdvance);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) {
    SDL_SetError("Couldn't render glyph");
    return NULL;
  }
  FT_Bitmap *b = &slot->bitmap;
  g->rows = (int)b->rows;
  g->width = (int)b->width;
  g->pitch = g->width;
  if (g->rows > 0 && g->width > 0) {
    g->pixels = (unsigned char *)calloc((size_t)g->rows, (size_t)g->pitch);
    if (!g->pixels) {
      SDL_OutOfMemory();
      return NULL;
    }
    for (int r = 0; r < g->rows; ++r) {
      const unsigned char *src = b->buffer + r * b->pitch;
      unsigned char *dst = g->pixels + r * g->pitch;
      if (b->pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int c = 0; c < g->width; ++c) dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 0xff : 0;
      } else {
        memcpy(dst, src, (size_t)g->width);
      }
    }
  }
  g->loaded = 1;
  return g;
}

static int KerningOf(TTF_Font *font, FT_UInt prev, FT_UInt index) {
  if (!FT_HAS_KERNING(font->face) || !prev || !index) return 0;
  FT_Vector delta;
  if (FT_Get_Kerning(font->face, prev, index, FT_KERNING_DEFAULT, &delta)) return 0;
  return (int)(delta.x >> 6);
}

DECLSPEC int SDLCALL TTF_SizeText(TTF_Font *font, const char *text, int *w, int *h) {
  if (!font || !text) {
    SDL_SetError("Passed a NULL pointer");
    return -1;
  }
  int x = 0, minx = 0, maxx = 0;
  FT_UInt prev = 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
    TGlyph *g = FindGlyph(font, *p);
    if (!g) return -1;
    x += KerningOf(font, prev, g->index);
    if (x + g->minx < minx) minx = x + g->minx;
    int right = x + (g->advance > g->maxx ? g->advance : g->maxx);
    if (right > maxx) maxx = right;
    x += g->advance;
    prev = g->index;
  }
  /* As SDL_ttf: the width reaches the last pixel or advance, and includes
   * ink left of the origin (a first "j" or "w"), for which the rendering
   * moves the text right; the height is the font's, whatever the text. */
  if (w) *w = maxx - minx;
  if (h) *h = font->height;
  return 0;
}

/* Coverage of the whole text, one byte per pixel, in a surface of
 * TTF_SizeText's size; glyphs that overlap add up their coverage bits. */
static int DrawCoverage(TTF_Font *font, const char *text, int width, int height, Uint8 *out, int pitch,
                        int bytes, int shift) {
  int xstart = 0;
  FT_UInt prev = 0;
  const unsigned char *first = (const unsigned char *)text;
  for (const unsigned char *p = first; *p; ++p) {
    TGlyph *g = FindGlyph(font, *p);
    if (!g) return -1;
    int gw = g->width;
    if (gw > g->maxx - g->minx) gw = g->maxx - g->minx;
    xstart += KerningOf(font, prev, g->index);
    /* A first glyph reaching left of its origin starts further right. */
    if (p == first && g->minx < 0) xstart -= g->minx;
    for (int r = 0; r < g->rows; ++r) {
      int y = r + g->yoffset;
      if (y < 0 || y >= height) continue;
      const unsigned char *src = g->pixels + r * g->pitch;
      for (int c = 0; c < gw; ++c) {
        int x = xstart + g->minx + c;
        if (x < 0 || x >= width) continue;
        Uint8 *px = out + y * pitch + x * bytes;
        if (bytes == 4) {
          Uint32 *d = (Uint32 *)px;
          *d |= (Uint32)src[c] << shift;
        } else {
          *px |= src[c];
        }
      }
    }
    xstart += g->advance;
    prev = g->index;
  }
  return 0;
}

/* Width and height for rendering: 0 width fails as in SDL_ttf. */
static int RenderSize(TTF_Font *font, const char *text, int *w, int *h) {
  if (TTF_SizeText(font, text, w, h) < 0) return -1;
  if (*w == 0) {
    SDL_SetError("Text has zero width");
    return -1;
  }
  return 0;
}

DECLSPEC SDL_Surface *SDLCALL TTF_RenderText_Blended(TTF_Font *font, const char *text, SDL_Color fg) {
  int w, h;
  if (RenderSize(font, text, &w, &h) < 0) return NULL;
  SDL_Surface *s =
      SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  if (!s) return NULL;
  /* Every pixel has the text's colour; the coverage becomes its alpha. */
  Uint32 pixel = ((Uint32)fg.r << 16) | ((Uint32)fg.g << 8) | fg.b;
  SDL_FillRect(s, NULL, pixel);
  if (DrawCoverage(font, text, w, h, (Uint8 *)s->pixels, s->pitch, 4, 24) < 0) {
    SDL_FreeSurface(s);
    return NULL;
  }
  return s;
}

DECLSPEC SDL_Surface *SDLCALL TTF_RenderText_Shaded(TTF_Font *font, const char *text, SDL_Color fg,
                                                    SDL_Color bg) {
  int w, h;
  if (RenderSize(font, text, &w, &h) < 0) return NULL;
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
  if (!s) return NULL;
  /* 256 steps from the background (index 0) to the text colour (255). */
  SDL_Palette *pal = s->format->palette;
  int dr = fg.r - bg.r, dg = fg.g - bg.g, db = fg.b - bg.b;
  for (int i = 0; i < 256; ++i) {
    pal->colors[i].r = (Uint8)(bg.r + (i * dr) / 255);
    pal->colors[i].g = (Uint8)(bg.g + (i * dg) / 255);
    pal->colors[i].b = (Uint8)(bg.b + (i * db) / 255);
  }
  SDL_FillRect(s, NULL, 0);
  if (DrawCoverage(font, text, w, h, (Uint8 *)s->pixels, s->pitch, 1, 0) < 0) {
    SDL_FreeSurface(s);
    return NULL;
  }
  return s;
}
