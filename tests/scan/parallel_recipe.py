"""Runs the GNU parallel recipe of doc/collections.md on this machine alone.

The recipe's block is taken from the page as it stands, with the folder,
the machines (":" only) and the command's path put in; its catalogue must
be the one midiscan writes alone. Skipped (77) without GNU parallel.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--midiscan", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--example", required=True)
    args = parser.parse_args()
    if shutil.which("parallel") is None:
        print("GNU parallel is not installed")
        return 77
    with open(args.page, encoding="utf-8") as f:
        page = f.read()
    blocks = re.findall(r"```sh\n(.*?)```", page, re.S)
    recipe = next(b for b in blocks if "find /data/midi" in b and "parallel -0" in b)
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "midi")
        os.makedirs(os.path.join(data, "sub"))
        example = open(args.example, "rb").read()
        for i in range(30):
            body = example if i % 5 else example[:300]  # some cut short: malformed
            with open(os.path.join(data, "sub" if i % 2 else "", f"song{i:02}.mid"), "wb") as out:
                out.write(body)
        tool = os.path.join(folder, "bin")
        os.makedirs(tool)
        os.symlink(os.path.abspath(args.midiscan), os.path.join(tool, "midiscan"))
        command = recipe.replace("/data/midi", data).replace("-S :,node1,node2", "-S :")
        env = dict(os.environ, PATH=tool + os.pathsep + os.environ["PATH"])
        run = subprocess.run(["bash", "-c", "set -o pipefail\n" + command], cwd=folder, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if run.returncode != 0:
            print(run.stderr.decode(), file=sys.stderr)
            print(f"the recipe ended with status {run.returncode}")
            return 1
        with open(os.path.join(folder, "catalogue.tsv"), encoding="utf-8") as f:
            got = sorted(f.read().splitlines())
        alone = subprocess.run([args.midiscan, "--summary", "--malformed-ok", data],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
        expected = sorted(alone.stdout.decode().splitlines())
        if got != expected or len(got) != 30:
            print("the recipe's catalogue differs:\n" + "\n".join(got))
            return 1
    print("the recipe's catalogue holds every file once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
