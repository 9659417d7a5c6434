/*
 * Builds a shared table that pairs seven screen sizes with splash names; it stays empty until init
 * runs.
 */
#include "frame/OsvarSplash.h"

std::vector<Main::SplashSize> OsvarSplash::splash_sizes;

void OsvarSplash::init() {
  splash_sizes = {{480, 320, splash_480x320},    {960, 640, splash_960x640},     {1024, 768, splash_1024x768},
                  {1136, 640, splash_1136x640},  {1334, 750, splash_1334x750},   {2048, 1536, splash_2048x1536},
                  {2208, 1242, splash_2208x1242}};
}
