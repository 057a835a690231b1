# libsndfile with its external codecs (Vorbis, FLAC, Opus) and MPEG (mpg123 to read, LAME to
# write), as Debian builds it; the configuration is a build for emscripten (config/libsndfile).
web_package(libsndfile)
set(sf ${libsndfile_DIR})
web_library(sndfile DIR ${sf}/src
  SOURCES common.c file_io.c command.c pcm.c ulaw.c alaw.c float32.c double64.c ima_adpcm.c
    ms_adpcm.c gsm610.c dwvw.c vox_adpcm.c interleave.c strings.c dither.c cart.c broadcast.c
    audio_detect.c ima_oki_adpcm.c alac.c chunk.c ogg.c chanmap.c id3.c sndfile.c aiff.c au.c
    avr.c caf.c dwd.c flac.c g72x.c htk.c ircam.c macos.c mat4.c mat5.c nist.c paf.c pvf.c raw.c
    rx2.c sd2.c sds.c svx.c txw.c voc.c wve.c w64.c wavlike.c wav.c xi.c mpc2k.c rf64.c
    ogg_vorbis.c ogg_speex.c ogg_pcm.c ogg_opus.c ogg_vcomment.c nms_adpcm.c mpeg.c
    mpeg_decode.c mpeg_l3_encode.c
    GSM610/add.c GSM610/code.c GSM610/decode.c GSM610/gsm_create.c GSM610/gsm_decode.c
    GSM610/gsm_destroy.c GSM610/gsm_encode.c GSM610/gsm_option.c GSM610/long_term.c
    GSM610/lpc.c GSM610/preprocess.c GSM610/rpe.c GSM610/short_term.c GSM610/table.c
    G72x/g721.c G72x/g723_16.c G72x/g723_24.c G72x/g723_40.c G72x/g72x.c
    ALAC/ALACBitUtilities.c ALAC/ag_dec.c ALAC/ag_enc.c ALAC/dp_dec.c ALAC/dp_enc.c
    ALAC/matrix_dec.c ALAC/matrix_enc.c ALAC/alac_decoder.c ALAC/alac_encoder.c
  INCLUDES ${WEB_LIBS_CONFIG}/libsndfile ${sf}/src
  DEFINES HAVE_CONFIG_H
  LINK vorbisenc FLAC opus mpg123 mp3lame)
web_headers(. ${sf}/include/sndfile.h ${sf}/include/sndfile.hh)
web_pkgconfig(sndfile VERSION ${libsndfile_VERSION} DESCRIPTION "A library for reading and writing audio files"
  REQUIRES flac ogg vorbis vorbisenc opus libmpg123 lame LIBS -lsndfile)
