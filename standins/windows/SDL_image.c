/* SDL_image.dll for the Windows package: the one call the game makes,
 * IMG_Load, for the BMP files it uses, through SDL's own BMP loader. Other
 * formats fail with an error text, as a real SDL_image without their codec
 * does. The real SDL_image.dll can take this one's place. */
#include "SDL.h"
#include "SDL_image.h"

DECLSPEC SDL_Surface *SDLCALL IMG_Load(const char *file) {
  SDL_RWops *src = SDL_RWFromFile(file, "rb");
  if (!src) return NULL; /* SDL has set "Couldn't open <file>" */
  Uint8 magic[2] = {0, 0};
  int start = SDL_RWtell(src);
  if (SDL_RWread(src, magic, 1, 2) != 2 || magic[0] != 'B' || magic[1] != 'M') {
    SDL_RWclose(src);
    SDL_SetError("Unsupported image format");
    return NULL;
  }
  SDL_RWseek(src, start, RW_SEEK_SET);
  return SDL_LoadBMP_RW(src, 1);
}
