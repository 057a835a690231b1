# libjpeg-turbo's libjpeg (API 6.2, as Debian's libjpeg62-turbo) without SIMD.
web_package(libjpeg-turbo)
set(jpeg ${libjpeg_turbo_DIR})
web_library(jpeg DIR ${jpeg}
  SOURCES jcapimin.c jcapistd.c jccoefct.c jccolor.c jcdctmgr.c jchuff.c jcicc.c jcinit.c
    jcmainct.c jcmarker.c jcmaster.c jcomapi.c jcparam.c jcphuff.c jcprepct.c jcsample.c
    jctrans.c jdapimin.c jdapistd.c jdatadst.c jdatasrc.c jdcoefct.c jdcolor.c jddctmgr.c
    jdhuff.c jdicc.c jdinput.c jdmainct.c jdmarker.c jdmaster.c jdmerge.c jdphuff.c jdpostct.c
    jdsample.c jdtrans.c jerror.c jfdctflt.c jfdctfst.c jfdctint.c jidctflt.c jidctfst.c
    jidctint.c jidctred.c jquant1.c jquant2.c jutils.c jmemmgr.c jmemnobs.c jaricom.c jcarith.c
    jdarith.c jsimd_none.c
  INCLUDES ${WEB_LIBS_CONFIG}/libjpeg-turbo ${jpeg})
web_headers(. ${WEB_LIBS_CONFIG}/libjpeg-turbo/jconfig.h ${jpeg}/jerror.h ${jpeg}/jmorecfg.h
  ${jpeg}/jpeglib.h)
web_pkgconfig(libjpeg VERSION ${libjpeg_turbo_VERSION} DESCRIPTION "JPEG image codec" LIBS -ljpeg)
