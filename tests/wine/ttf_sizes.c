/* Measures and renders texts with SDL_ttf: one line per text on standard
 * output, "width height coverage", coverage being the sum of the blended
 * rendering's alpha values. Built natively against the real SDL_ttf and for
 * Windows against ours, so the two can be compared.
 *   ttf_sizes FONT POINTS TEXT... */
#include <stdio.h>
#include <stdlib.h>

#include "SDL.h"
#include "SDL_ttf.h"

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
  SDL_Color white = {255, 255, 255, 255};
  for (int i = 3; i < argc; ++i) {
    int w = 0, h = 0;
    if (TTF_SizeText(font, argv[i], &w, &h) < 0) return 1;
    unsigned long coverage = 0;
    SDL_Surface *s = TTF_RenderText_Blended(font, argv[i], white);
    if (s) {
      for (int y = 0; y < s->h; ++y) {
        const Uint32 *row = (const Uint32 *)((const Uint8 *)s->pixels + y * s->pitch);
        for (int x = 0; x < s->w; ++x) coverage += row[x] >> 24;
      }
      SDL_FreeSurface(s);
    }
    printf("%d %d %lu\n", w, h, coverage);
  }
  fflush(stdout);
  TTF_CloseFont(font);
  TTF_Quit();
  return 0;
}
