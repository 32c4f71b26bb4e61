/* Measures and renders texts with SDL_ttf, to compare two builds of it: built
 * natively against the real SDL_ttf and for Windows against ours.
 *   ttf_sizes FONT POINTS TEXT...
 * For each text, on standard output:
 *   text HEX                 the text's bytes as they arrived (command-line
 *                            quoting differs between the two systems)
 *   size W H                 TTF_SizeText
 *   blended W H BPP OFF      TTF_RenderText_Blended: its surface, and how
 *                            many pixels have a colour not the text's; then
 *                            H lines of W alpha values, two hex digits each
 *   shaded W H BPP           TTF_RenderText_Shaded: its surface; then H lines
 *                            of W palette indices, two hex digits each
 *   palette HEX              the shaded surface's 256 colours, RRGGBB each
 * A call that fails prints "none" after its name. */
#include <stdio.h>
#include <stdlib.h>

#include "SDL.h"
#include "SDL_ttf.h"

/* Colours with every channel different, one falling from background to
 * text, so a palette computed the wrong way round shows. */
static const SDL_Color Fore = {250, 160, 40, 0};
static const SDL_Color Back = {10, 60, 200, 0};

static void PrintRows(const SDL_Surface *s, int bytes, int shift) {
  for (int y = 0; y < s->h; ++y) {
    const Uint8 *row = (const Uint8 *)s->pixels + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      Uint32 v = bytes == 4 ? ((const Uint32 *)row)[x] : row[x];
      printf("%02x", (unsigned)((v >> shift) & 0xff));
    }
    printf("\n");
  }
}

static void Blended(TTF_Font *font, const char *text) {
  SDL_Surface *s = TTF_RenderText_Blended(font, text, Fore);
  if (!s) {
    printf("blended none\n");
    return;
  }
  SDL_LockSurface(s);
  int bpp = s->format->BitsPerPixel;
  long off = 0;
  if (bpp == 32) {
    Uint32 rgb = SDL_MapRGB(s->format, Fore.r, Fore.g, Fore.b) & ~s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
      const Uint32 *row = (const Uint32 *)((const Uint8 *)s->pixels + y * s->pitch);
      for (int x = 0; x < s->w; ++x) off += (row[x] & ~s->format->Amask) != rgb;
    }
  }
  printf("blended %d %d %d %ld\n", s->w, s->h, bpp, off);
  if (bpp == 32) PrintRows(s, 4, s->format->Ashift);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
}

static void Shaded(TTF_Font *font, const char *text) {
  SDL_Surface *s = TTF_RenderText_Shaded(font, text, Fore, Back);
  if (!s) {
    printf("shaded none\n");
    return;
  }
  SDL_LockSurface(s);
  int bpp = s->format->BitsPerPixel;
  printf("shaded %d %d %d\n", s->w, s->h, bpp);
  if (bpp == 8) {
    PrintRows(s, 1, 0);
    const SDL_Palette *pal = s->format->palette;
    printf("palette ");
    for (int i = 0; pal && i < pal->ncolors; ++i)
      printf("%02x%02x%02x", pal->colors[i].r, pal->colors[i].g, pal->colors[i].b);
    printf("\n");
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: ttf_sizes FONT POINTS TEXT...\n");
    return 2;
  }
  if (TTF_Init() < 0) return 1;
  TTF_Font *font = TTF_OpenFont(argv[1], atoi(argv[2]));
  if (!font) {
    fprintf(stderr, "%s\n", TTF_GetError());
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    printf("text ");
    for (const unsigned char *p = (const unsigned char *)argv[i]; *p; ++p) printf("%02x", *p);
    printf("\n");
    int w = 0, h = 0;
    if (TTF_SizeText(font, argv[i], &w, &h) < 0)
      printf("size none\n");
    else
      printf("size %d %d\n", w, h);
    Blended(font, argv[i]);
    Shaded(font, argv[i]);
  }
  fflush(stdout);
  TTF_CloseFont(font);
  TTF_Quit();
  return 0;
}
