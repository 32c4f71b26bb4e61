/* The other side of the window-close test: an SDL program that does read its
 * events and ends with status 0 on SDL_QUIT. It shows that close_window's
 * request reaches SDL, so that a game that stays open really ignored it. */
#include <SDL.h>

int main(int argc, char **argv) {
  (void)argc;
  (void)argv;
  if (SDL_Init(SDL_INIT_VIDEO) < 0) return 1;
  if (!SDL_SetVideoMode(320, 240, 16, 0)) {
    SDL_Quit();
    return 1;
  }
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    SDL_Flip(SDL_GetVideoSurface());
    SDL_Delay(10);
  }
}
