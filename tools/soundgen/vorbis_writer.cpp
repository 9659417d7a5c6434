/*
 * Turns float channels into a complete Ogg Vorbis stream in memory. Samples enter the encoder in
 * chunks, its blocks become packets, and the packets become pages that are appended to the result.
 * Whatever is ready is drained after each chunk, until the page that ends the stream.
 */
#include "soundgen/vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <stdexcept>

namespace soundgen {

namespace {

void append(std::vector<uint8_t>& out, const ogg_page& page) {
  // The page points into memory that the stream reuses, so its bytes are copied at once.
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> encodeVorbis(const std::vector<const Buffer*>& channels, float quality) {
  const int count = static_cast<int>(channels.size());
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, count, kRate, quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("soundgen: the Vorbis encoder refused the settings");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);  // a fixed serial keeps the files the same from build to build

  std::vector<uint8_t> out;
  ogg_packet id, meta, books;
  // The three headers go in first and are flushed, so that the audio starts on a fresh page, as
  // Vorbis in Ogg requires.
  vorbis_analysis_headerout(&dsp, &comment, &id, &meta, &books);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &meta);
  ogg_stream_packetin(&stream, &books);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) append(out, page);

  // The first channel sets the length; the others must be at least as long.
  const size_t frames = channels[0]->size();
  constexpr size_t kChunk = 4096;
  bool ended = false;
  for (size_t done = 0; !ended;) {
    // 10000 frames go in as 4096, 4096 and 1808, then 0 to signal the end.
    const size_t n = std::min(kChunk, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (int c = 0; c < count; ++c)
        for (size_t i = 0; i < n; ++i) buffer[c][i] = (*channels[c])[done + i];
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          append(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  }

  // The info is cleared last, as the encoder state refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace soundgen
