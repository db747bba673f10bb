#!/usr/bin/env python3
"""What one edit costs on a large track when its tag grows by a few bytes, per
container, as the host sees it: the wall time of the run and the bytes it
wrote (the kernel's count of what the process dirtied, from wait4's
ru_oublock, journal included).

Each track is made once (about 300 MB of stereo noise, which hardly
compresses) with the format's own encoder, given a genre by mutagen as a
library's other tagger would (with that tagger's padding), and then edited
by each binary given: `set-genre` from "Jazz" to "Jazz Funk", five bytes more,
on a fresh copy each time. Where an encoder is missing (APE, Musepack), the
fixture's stream header is followed by opaque bytes up to the size: this
program never reads the audio of those containers.

  benchmarks/grow_a_few_bytes.py [--dir D] [--repeat N] NAME=BINARY [NAME=BINARY ...]

The tracks go to --dir (default /tmp/corvid-grow); they take about 4 GB.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(os.path.dirname(HERE), "tests", "fixtures")
SIZE = 300 << 20
RATE, CHANNELS, WIDTH = 44100, 2, 2


def noise(path, size):
    if not os.path.exists(path) or os.path.getsize(path) != size:
        rng = random.Random(7)
        with open(path, "wb") as f:
            for _ in range(size >> 20):
                f.write(rng.randbytes(1 << 20))
    return path


def raw_args():
    return ["-f", "s16le", "-ar", str(RATE), "-ac", str(CHANNELS)]


def make_tracks(folder):
    raw = noise(os.path.join(folder, "noise.raw"), SIZE)
    long_raw = None
    tracks = {}

    def made(name, build):
        path = os.path.join(folder, "track." + name)
        if not os.path.exists(path):
            print("making", path, file=sys.stderr)
            build(path + ".part")
            os.rename(path + ".part", path)
        tracks[name] = path

    def ffmpeg(*args):
        subprocess.run(["ffmpeg", "-v", "error", "-y", *args], check=True)

    made("wav", lambda p: ffmpeg(*raw_args(), "-i", raw, "-f", "wav", p))
    made("aiff", lambda p: ffmpeg(*raw_args(), "-i", raw, "-f", "aiff", p))
    made("flac", lambda p: subprocess.run(["flac", "-0", "--silent", "-f", "-o", p, tracks["wav"]], check=True))
    made("m4a", lambda p: ffmpeg(*raw_args(), "-i", raw, "-c:a", "alac", "-movflags", "+faststart", "-f", "ipod", p))
    made("wv", lambda p: subprocess.run(["wavpack", "-q", "-f", "-y", tracks["wav"], "-o", p], check=True))

    def mp3(p):
        frames = open(os.path.join(FIXTURES, "mpeg", "plain.mp3"), "rb").read()
        with open(p, "wb") as f:
            for _ in range(SIZE // len(frames)):
                f.write(frames)
    made("mp3", mp3)

    # Lossy Ogg codecs at their highest rate need about 80 minutes of noise for 300 MB.
    def long_noise():
        nonlocal long_raw
        if long_raw is None:
            long_raw = noise(os.path.join(folder, "noise-long.raw"), 850 << 20)
        return long_raw
    made("ogg", lambda p: subprocess.run(["oggenc", "-Q", "-q", "10", "-r", "-o", p, long_noise()], check=True))
    made("opus", lambda p: subprocess.run(["opusenc", "--quiet", "--bitrate", "512", "--raw", long_noise(), p],
                                          check=True))

    def opaque_after_header(fixture):
        def build(p):
            with open(p, "wb") as f:
                f.write(open(os.path.join(FIXTURES, *fixture), "rb").read())
                f.truncate(SIZE)  # zeros after the stream: opaque to this program
        return build
    made("ape", opaque_after_header(("chunks", "plain.ape")))
    made("mpc", opaque_after_header(("chunks", "plain.mpc")))
    return tracks


def tag_with_mutagen(path):
    """The genre "Jazz", written as another tagger writes it (with its padding)."""
    import mutagen
    import mutagen.aiff
    import mutagen.flac
    import mutagen.mp3
    import mutagen.mp4
    import mutagen.oggopus
    import mutagen.oggvorbis
    import mutagen.wave
    from mutagen.apev2 import APEv2
    from mutagen.id3 import ID3, TCON
    name = os.path.basename(path).removesuffix(".part")
    if name.endswith((".mp3", ".wav", ".aiff")):
        kind = {"mp3": mutagen.mp3.MP3, "wav": mutagen.wave.WAVE, "aiff": mutagen.aiff.AIFF}[name.rsplit(".", 1)[1]]
        audio = kind(path)
        if audio.tags is None:
            audio.add_tags()
        audio.tags.add(TCON(encoding=3, text=["Jazz"]))
        audio.save()
    elif name.endswith((".ape", ".mpc", ".wv")):
        tag = APEv2()
        tag["Genre"] = "Jazz"
        tag.save(path)
    elif name.endswith(".m4a"):
        audio = mutagen.mp4.MP4(path)
        audio["\xa9gen"] = ["Jazz"]
        audio.save()
    else:
        kind = {"flac": mutagen.flac.FLAC, "ogg": mutagen.oggvorbis.OggVorbis, "opus": mutagen.oggopus.OggOpus}
        audio = kind[name.rsplit(".", 1)[1]](path)
        audio["GENRE"] = ["Jazz"]
        audio.save()


def measure(binary, path):
    os.sync()
    started = time.monotonic()
    proc = subprocess.Popen([binary, "set-genre", path, "Jazz Funk"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    took = time.monotonic() - started
    err = proc.stderr.read().decode(errors="replace").strip()
    proc.stdout.close()
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        return None, None, err
    return took, usage.ru_oublock * 512, ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dir", default="/tmp/corvid-grow")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("binaries", nargs="+", metavar="NAME=BINARY")
    options = parser.parse_args()
    os.makedirs(options.dir, exist_ok=True)
    binaries = [b.split("=", 1) for b in options.binaries]
    tracks = make_tracks(options.dir)
    work = os.path.join(options.dir, "work")
    os.makedirs(work, exist_ok=True)
    header = "%-5s %7s" % ("track", "MB") + "".join("  %10s %8s %10s" % (n, "s", "MB written") for n, _ in binaries)
    print(header)
    for name, source in sorted(tracks.items()):
        if options.only and name not in options.only.split(","):
            continue
        tagged = os.path.join(options.dir, "tagged." + name)
        if not os.path.exists(tagged):
            shutil.copyfile(source, tagged + ".part")
            tag_with_mutagen(tagged + ".part")
            os.rename(tagged + ".part", tagged)
        row = "%-5s %7.0f" % (name, os.path.getsize(tagged) / (1 << 20))
        for label, binary in binaries:
            times, written, error = [], [], ""
            for _ in range(options.repeat):
                path = os.path.join(work, "edit." + name)
                shutil.copyfile(tagged, path)
                took, wrote, error = measure(binary, path)
                os.unlink(path)
                if took is None:
                    break
                times.append(took)
                written.append(wrote)
            if not times:
                row += "  %10s %8s %10s" % (label, "fails", error[:10])
            else:
                times.sort()
                row += "  %10s %8.3f %10.2f" % (label, times[len(times) // 2], min(written) / (1 << 20))
        print(row, flush=True)


if __name__ == "__main__":
    main()
