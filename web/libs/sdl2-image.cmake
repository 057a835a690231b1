# SDL2_image with libpng and libjpeg, as Debian builds it (no stb_image), plus the formats that
# need no other library. TIFF, WebP, AVIF and JPEG XL are left out: nothing loads them.
web_package(libsdl2-image)
set(img ${libsdl2_image_DIR})
web_library(SDL2_image DIR ${img}
  SOURCES IMG.c IMG_avif.c IMG_bmp.c IMG_gif.c IMG_jpg.c IMG_jxl.c IMG_lbm.c IMG_pcx.c IMG_png.c
    IMG_pnm.c IMG_qoi.c IMG_stb.c IMG_svg.c IMG_tga.c IMG_tif.c IMG_webp.c IMG_xcf.c IMG_xpm.c
    IMG_xv.c IMG_xxx.c
  DEFINES LOAD_BMP LOAD_GIF LOAD_JPG LOAD_LBM LOAD_PCX LOAD_PNG LOAD_PNM LOAD_QOI LOAD_SVG LOAD_TGA
    LOAD_XCF LOAD_XPM LOAD_XV SDL_IMAGE_SAVE_PNG=1 SDL_IMAGE_SAVE_JPG=1
  LINK SDL2 png16 jpeg)
web_headers(SDL2 ${img}/SDL_image.h)
web_pkgconfig(SDL2_image VERSION ${libsdl2_image_VERSION} DESCRIPTION "Image loading for SDL2"
  REQUIRES sdl2 libpng16 libjpeg LIBS -lSDL2_image CFLAGS -I\${includedir}/SDL2)
