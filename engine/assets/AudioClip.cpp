/*
 * Decodes WAV and Ogg Vorbis bytes held in memory into float samples, builds silent clips and
 * overwrites samples in place. libsndfile pulls the bytes through callbacks over a span, so they
 * need to live only as long as the Decode call. Bundles reach Decode through a decoder registered
 * during static initialisation. Create and Decode both check channels, rate and length before they
 * make a clip, and SetData relies on that when it divides by the channel count.
 */
#include "engine/assets/AudioClip.h"

#include "engine/reflect/ClassDB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sndfile.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetLimits.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// libsndfile reads through these from a span held by the caller.
struct MemoryFile {
    // Not owned; fileSeek and fileRead keep position between 0 and the size of this span.
    std::span<const uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t fileLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t fileSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->bytes.size());
    // A whence other than SEEK_CUR or SEEK_END counts from the start. In a file of 100 bytes,
    // SEEK_END with -10 lands on 90 and SEEK_END with 1 is refused, leaving the position as it
    // was. The end itself is a valid target.
    sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? size : 0;
    const sf_count_t target = base + offset;
    if (target < 0 || target > size) return -1;
    f->position = target;
    return f->position;
}

sf_count_t fileRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(f->bytes.size());
    // Reads near the end come back short: at position 90 of 100, a request for 50 gives 10. The
    // inner max turns a negative count into 0, since clamp needs its upper bound not to be below
    // its lower one.
    const sf_count_t n = std::clamp<sf_count_t>(size - f->position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(out, f->bytes.data() + f->position, static_cast<size_t>(n));
    f->position += n;
    return n;
}

// Clips are opened with SFM_READ, so this one only fills its slot in the callback table.
sf_count_t fileWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t fileTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// Returning nullptr_t lets a caller report and leave in one return statement, as it converts to an
// empty shared_ptr.
std::nullptr_t fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return nullptr;
}
// Bundles store clips as the sound file's bytes; this is how they become clips.
[[maybe_unused]] const bool decoderRegistered =
    (AssetBundle::RegisterDecoder(
         "AudioClip",
         [](AssetBundle&, const std::string& name, std::vector<uint8_t> raw, std::string& error) -> AssetPtr {
             // The cap is in bytes while Decode counts floats: 64 MiB allows 16777216 samples, and
             // the largest cap, 512 MiB, comes to exactly MaxSamples.
             return AudioClip::Decode(name, raw, &error, int64_t(AssetLimits::maxAssetBytes() / sizeof(float)));
         }),
     true);
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int lengthSamples, int channels, int frequency) {
    // The product is widened first, because a large frame count times two channels would overflow
    // an int.
    if (lengthSamples <= 0 || channels < 1 || channels > MaxChannels || frequency <= 0 || frequency > MaxFrequency ||
        int64_t(lengthSamples) * channels > MaxSamples) {
        Log::error("AudioClip.Create '" + name + "': " + std::to_string(lengthSamples) + " samples, " +
                   std::to_string(channels) + " channels at " + std::to_string(frequency) + " Hz is out of range");
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->setName(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->data_.assign(size_t(lengthSamples) * channels, 0.0f);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& name, std::span<const uint8_t> bytes,
                                             std::string* error, int64_t maxSamples) {
    const std::string what = "audio clip '" + name + "': ";
    if (bytes.empty()) return fail(error, what + "no bytes");
    // Only these two reach libsndfile: it would parse a dozen other formats
    // (MP3, FLAC, AIFF, ...) from bytes that no clip is meant to hold.
    const auto starts = [&](size_t at, const char* tag) {
        // The length is tested first, so memcmp stays inside the bytes. A WAV file has its second
        // tag at offset 8, after the four bytes of the RIFF size.
        return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
    };
    if (!(starts(0, "RIFF") && starts(8, "WAVE")) && !starts(0, "OggS"))
        return fail(error, what + "not a WAV or Ogg Vorbis sound (no RIFF/WAVE or Ogg signature)");
    // libsndfile keeps the address of this object, so it is declared before closer and thus
    // outlives the open handle.
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{fileLength, fileSeek, fileRead, fileWrite, fileTell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) return fail(error, what + "not a WAV or Ogg Vorbis sound (" + sf_strerror(nullptr) + ")");
    struct Closer {
        SNDFILE* sf;
        ~Closer() { sf_close(sf); }
    } closer{sf};
    // An Ogg signature can also hold other codecs, so the subtype is checked once the file is
    // open. WAVEX is the extensible form of the WAV header.
    const int type = info.format & SF_FORMAT_TYPEMASK;
    const bool vorbis = type == SF_FORMAT_OGG && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX && !vorbis)
        return fail(error, what + "not a WAV or Ogg Vorbis sound");
    if (info.channels < 1 || info.channels > MaxChannels)
        return fail(error, what + std::to_string(info.channels) + " channels; only mono and stereo clips play");
    if (info.samplerate <= 0 || info.samplerate > MaxFrequency)
        return fail(error, what + "sample rate " + std::to_string(info.samplerate) + " Hz is out of range");
    // The header's frame count is not trusted: read in blocks up to the cap.
    std::vector<float> data;
    std::vector<float> block(size_t(4096) * info.channels);
    for (;;) {
        const sf_count_t got = sf_readf_float(sf, block.data(), 4096);
        if (got <= 0) break;
        // Tested before the insert, so data never grows past the smaller of the two limits.
        if (int64_t(data.size()) + got * info.channels > std::min(maxSamples, MaxSamples))
            return fail(error, what + "longer than the " + std::to_string(std::min(maxSamples, MaxSamples)) +
                                   " samples a clip may hold");
        data.insert(data.end(), block.begin(), block.begin() + got * info.channels);
    }
    // The loop ends alike on the end of the sound and on a read error; only the error state tells
    // them apart.
    if (sf_error(sf) != SF_ERR_NO_ERROR) return fail(error, what + "damaged sound data (" + sf_strerror(sf) + ")");
    if (data.empty()) return fail(error, what + "holds no samples");
    // The negated range test is also true for NaN, which becomes silence; 1.3 becomes 1.0.
    for (float& s : data)
        if (!(s >= -1.0f && s <= 1.0f)) s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->setName(name);
    clip->channels_ = info.channels;
    clip->frequency_ = info.samplerate;
    clip->data_ = std::move(data);
    return clip;
}

// The offset counts frames and the span counts floats: a stereo clip of 100 frames takes at most
// 20 floats at offset 90. A refused call changes nothing, while an empty span that fits still
// raises the version.
bool AudioClip::SetData(std::span<const float> samples, int offsetSamples) {
    if (offsetSamples < 0 || samples.size() % channels_ != 0 ||
        size_t(offsetSamples) * channels_ + samples.size() > data_.size())
        return false;
    std::copy(samples.begin(), samples.end(), data_.begin() + size_t(offsetSamples) * channels_);
    ++version_;
    return true;
}

namespace {
struct AudioClipMembers {
    static void bindMembers(ClassBinder<AudioClip>& b) {
        b.property("length", &AudioClip::length, nullptr).doc("The clip's length in seconds.").bind();
    }
};
}  // namespace

NH_REGISTER_CLASS_WITH(AudioClip, "Engine.AudioClip", Asset, AudioClipMembers);

}  // namespace engine
