#!/usr/bin/env python3
"""Runs the shell commands of the README and the guides, so that what they tell a person to type
stays true.

Every ```sh block of a page is a command a person types; the HTML comment on the line before it
(unseen when the page is read) says how it is tried:

  <!-- run -->                          run; it must end with exit code 0
  <!-- run: exit 2 -->                  run; it must end with that exit code
  <!-- run: shows "TEXT" -->            its output must show TEXT (may be given more than once)
  <!-- run: background until "TEXT" --> a program that keeps running: started, waited on until
                                        its output shows TEXT, stopped when the page is done
  <!-- run: background until file P --> the same, waited on until the file P (below the page's
                                        folder) exists and is not empty
  <!-- run: background until file P shows "TEXT" -->
                                        the same, waited on until the file P shows TEXT (a line
                                        of the site's console log)
  <!-- run: in .ci/run -->              too long to run here: CI runs it (the file holds a line
                                        that begins with the command)
  <!-- run: fresh; ... -->              tried on a new demo site: what the page started so far is
                                        stopped first (a page that tells to stop the site and
                                        start it again)
A ```sh block without such a comment is an error. Options are separated by ";". The pages' links
to each other, their pictures and their headings (`page.md#heading`) are checked too.

The blocks of a page run one after the other, each in a shell of its own (bash, as a person's
shell runs what is typed: a block's exit code is its last command's), in a folder
of the page's own that looks like the checkout: every top-level entry of the source is linked
there, `build` links to the build folder (BUILD_DIR names it) and `site` is a demo site laid out
for the page (POS_ROOT names it). POS_PORT is a free port of this machine; there is no DISPLAY
(the run command starts an Xvfb of its own).

Usage: run-doc-commands.py --source DIR --build DIR PAGE.md ...
"""

import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

MARK = re.compile(r"^<!--\s*run(?::\s*(.*?))?\s*-->\s*$")
FENCE_SH = re.compile(r"^```(sh|bash)\s*$")
# Generous bounds on events: a busy machine may take long to build, lay out or start a site.
EVENT_LIMIT_S = 600
STOP_LIMIT_S = 180


class Block:
    def __init__(self, page, line, text, options):
        self.page, self.line, self.text = page, line, text
        self.expect_code = 0
        self.shows = []
        self.background = None  # ("text", TEXT) or ("file", PATH)
        self.in_ci = False
        self.fresh = False
        for option in [o.strip() for o in options.split(";") if o.strip()]:
            m = re.fullmatch(r"exit (\d+)", option)
            if m:
                self.expect_code = int(m.group(1))
                continue
            m = re.fullmatch(r'shows "(.*)"', option)
            if m:
                self.shows.append(m.group(1))
                continue
            m = re.fullmatch(r'background until "(.*)"', option)
            if m:
                self.background = ("text", m.group(1))
                continue
            m = re.fullmatch(r'background until file (\S+) shows "(.*)"', option)
            if m:
                self.background = ("file shows", m.group(1), m.group(2))
                continue
            m = re.fullmatch(r"background until file (\S+)", option)
            if m:
                self.background = ("file", m.group(1))
                continue
            if option == "fresh":
                self.fresh = True
                continue
            if option == "in .ci/run":
                self.in_ci = True
                continue
            raise ValueError(f"{page}:{line}: unknown option {option!r}")

    def where(self):
        return f"{self.page}:{self.line}"


def blocks_of(page):
    """The page's ```sh blocks with their options; a block without a run comment is an error."""
    lines = open(page, encoding="utf-8").read().split("\n")
    found, errors = [], []
    i = 0
    while i < len(lines):
        if FENCE_SH.match(lines[i]):
            start = i
            body = []
            i += 1
            while i < len(lines) and lines[i].rstrip() != "```":
                body.append(lines[i])
                i += 1
            mark = MARK.match(lines[start - 1]) if start > 0 else None
            if not mark:
                errors.append(f"{page}:{start + 1}: a ```sh block without a run comment before it")
            else:
                try:
                    found.append(Block(page, start + 1, "\n".join(body) + "\n", mark.group(1) or ""))
                except ValueError as e:
                    errors.append(str(e))
        i += 1
    return found, errors


def slug(heading):
    """A heading's anchor as the pages' links name it: lower case, punctuation dropped, blanks
    as hyphens."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def broken_links(page):
    """The page's links to files of the checkout that are not there, or to headings they lack."""
    errors = []
    text = open(page, encoding="utf-8").read()
    for n, line in enumerate(text.split("\n"), 1):
        for target in re.findall(r"\]\(([^)\s]+)\)", line):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if not os.path.exists(file):
                errors.append(f"{page}:{n}: a link to {target}, which is not there")
            elif anchor:
                headings = re.findall(r"^#+ (.*)$", open(file, encoding="utf-8").read(), re.M)
                if anchor not in [slug(h) for h in headings]:
                    errors.append(f"{page}:{n}: a link to {target}, a heading {file} does not have")
    return errors


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(done, limit_s, alive=lambda: True):
    """Waits for an event (done() true); false when the limit passes or the process ended."""
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        if done():
            return True
        if not alive():
            return done()
        time.sleep(0.2)
    return done()


class PageRun:
    def __init__(self, source, build, page):
        self.source, self.build, self.page = source, build, page
        self.folders = []
        self.folder = None
        self.background = []  # (block, process, output path)
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)
        self.env["POS_PORT"] = str(free_port())
        # The build folder by its own path: CMake keeps the path it is configured through.
        self.env["BUILD_DIR"] = build

    def lay_out(self):
        """A new folder that looks like the checkout, with a demo site of its own."""
        self.finish()
        self.folder = tempfile.mkdtemp(prefix="doc-commands-")
        self.folders.append(self.folder)
        for name in os.listdir(self.source):
            if name in ("build", "site") or name.startswith("build-"):
                continue
            os.symlink(os.path.join(self.source, name), os.path.join(self.folder, name))
        os.symlink(self.build, os.path.join(self.folder, "build"))
        # The run command works in the checkout itself (its build must never be configured
        # through this folder): the site it runs is named to it.
        self.env["POS_ROOT"] = os.path.join(self.folder, "site")
        out = os.path.join(self.folder, "make-demo-site.out")
        with open(out, "w") as f:
            code = subprocess.call(["bash", "tools/demosite/make-demo-site.sh", "site"], cwd=self.folder,
                                   env=self.env, stdout=f, stderr=subprocess.STDOUT)
        if code != 0:
            raise RuntimeError(f"the demo site was not laid out ({code}): {open(out).read()}")

    def output_path(self, block):
        return os.path.join(self.folder, f"block-{block.line}.out")

    def run(self, block):
        """An empty string when the block did what its page says, else why not."""
        if block.in_ci:
            command = block.text.strip()
            ci = open(os.path.join(self.source, ".ci/run"), encoding="utf-8").read().split("\n")
            if not any(line.strip().startswith(command) for line in ci):
                return f"{block.where()}: .ci/run runs no command that begins with {command!r}"
            return ""
        out_path = self.output_path(block)
        out = open(out_path, "wb")
        process = subprocess.Popen(["bash", "-c", block.text], cwd=self.folder, env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        out.close()
        read = lambda: open(out_path, "rb").read().decode("utf-8", "replace")
        if block.background:
            self.background.append((block, process, out_path))
            kind, what = block.background[0], block.background[-1]
            if kind == "text":
                ok = wait_until(lambda: what in read(), EVENT_LIMIT_S, lambda: process.poll() is None)
            elif kind == "file shows":
                path = os.path.join(self.folder, block.background[1])
                shows = lambda: os.path.isfile(path) and what in open(path, errors="replace").read()
                ok = wait_until(shows, EVENT_LIMIT_S, lambda: process.poll() is None)
            else:
                path = os.path.join(self.folder, what)
                ok = wait_until(lambda: os.path.isfile(path) and os.path.getsize(path) > 0, EVENT_LIMIT_S,
                                lambda: process.poll() is None)
            if not ok:
                return f"{block.where()}: never showed {what!r} (exit {process.poll()}):\n{read()}"
        else:
            try:
                code = process.wait(EVENT_LIMIT_S)
            except subprocess.TimeoutExpired:
                self.stop(process)
                return f"{block.where()}: did not end:\n{read()}"
            if code != block.expect_code:
                return f"{block.where()}: exit code {code}, the page says {block.expect_code}:\n{read()}"
        text = read()
        for shown in block.shows:
            if shown not in text:
                return f"{block.where()}: its output does not show {shown!r}:\n{text}"
        return ""

    @staticmethod
    def stop(process):
        """Stops a program the page started, by its id: SIGTERM to it (the run command then stops
        what it started, in order), and once it has ended whatever of its group is left."""
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(STOP_LIMIT_S)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(process.pid, signal.SIGTERM)
            wait_until(lambda: not group_alive(process.pid), STOP_LIMIT_S)
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if process.poll() is None:
            process.kill()
            process.wait()

    def finish(self):
        for _, process, _ in reversed(self.background):
            self.stop(process)
        self.background = []


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--keep", action="store_true", help="keep each page's folder")
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()
    source, build = os.path.abspath(args.source), os.path.abspath(args.build)
    failures = []
    for page in args.pages:
        path = os.path.join(source, page)
        blocks, errors = blocks_of(path)
        failures += errors + broken_links(path)
        runnable = [b for b in blocks if not b.in_ci]
        print(f"{page}: {len(blocks)} commands", flush=True)
        run = PageRun(source, build, page)
        try:
            if runnable:
                run.lay_out()
            for block in blocks:
                if block.fresh:
                    run.lay_out()
                print(f"  {block.where()}: {block.text.strip().splitlines()[0]}", flush=True)
                why = run.run(block)
                if why:
                    failures.append(why)
                    break  # the page's later steps build on this one
        except RuntimeError as e:
            failures.append(f"{page}: {e}")
        finally:
            run.finish()
            for folder in run.folders:
                if args.keep or failures:
                    print(f"  (its folder: {folder})")
                else:
                    shutil.rmtree(folder, ignore_errors=True)
    for f in failures:
        print("FAILED " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
