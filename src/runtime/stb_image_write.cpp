// The one compiled copy of stb's image writer. Every layer that writes PNG or
// JPEG files (screenshots, the game's picture export, test pictures, the level
// preview) includes <stb/stb_image_write.h> for the declarations only.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
