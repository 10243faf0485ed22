"""What a measurement was taken under, printed before its figures so that a table copied into
docs/performance.md carries it: the date, the machine (its processors, memory and load), the
command, and the versions of varnelio-batch and of the tools it is timed against.

    import provenance
    provenance.print_heading(batch, ["djpeg", "ImageMagick", "hyperfine"], ["sharp: 0.35.6"])
"""

import datetime
import os
import platform
import shlex
import subprocess
import sys

# How each tool tells its version: the first line it prints.
VERSION_COMMANDS = {
    "djpeg": ["djpeg", "-version"],
    "ImageMagick": ["convert", "-version"],
    "GraphicsMagick": ["gm", "version"],
    "libvips": ["vips", "--version"],
    # The system's Python, whose Pillow (python3-pil) bench/compare times.
    "Pillow": ["/usr/bin/python3", "-c", "import PIL; print('Pillow', PIL.__version__)"],
    "cwebp": ["cwebp", "-version"],
    "avifenc": ["avifenc", "--version"],
    "hyperfine": ["hyperfine", "--version"],
    "GNU time": ["/usr/bin/time", "--version"],
}


def first_line(command):
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return "absent"
    if done.returncode != 0:
        return "absent"
    lines = (done.stdout + done.stderr).strip().splitlines()
    return lines[0].strip() if lines else "no version printed"


def processor_model():
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


def memory_gib():
    try:
        with open("/proc/meminfo") as meminfo:
            for line in meminfo:
                if line.startswith("MemTotal:"):
                    return "%.0f GiB" % (int(line.split()[1]) / (1 << 20))
    except OSError:
        pass
    return "unknown memory"


def print_heading(batch, tools, others=()):
    """Prints the provenance lines, then a blank line; others are "tool: version" texts of tools
    that do not say it themselves."""
    load = ", load %.1f at the start" % os.getloadavg()[0] if hasattr(os, "getloadavg") else ""
    print("Date: %s" % datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"))
    print("Machine: %d processors (%s), %s, Linux %s%s" % (os.cpu_count() or 0, processor_model(), memory_gib(),
                                                            platform.release(), load))
    print("Command: %s" % " ".join(shlex.quote(word) for word in [os.path.relpath(sys.argv[0])] + sys.argv[1:]))
    versions = ["varnelio-batch: %s" % first_line([batch, "--version"])]
    for tool in tools:
        command = VERSION_COMMANDS.get(tool)
        if command:
            versions.append("%s: %s" % (tool, first_line(command)))
    versions += others
    print("Tools: %s" % "; ".join(versions))
    print()
    sys.stdout.flush()
