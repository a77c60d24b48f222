"""Builds midiscan._engine with CMake: the project's own build of the scan
engine, configured for the extension alone (-DMF_PYTHON=ON), and copies the
built module into the package.

The C++ sources are the project's, found above this folder in the source
tree; an sdist carries a copy of them under _project/, which its wheel is
built from.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = pathlib.Path(__file__).resolve().parent
# What the extension's build needs of the project, relative to its root. The
# top CMakeLists.txt adds the commands' folders too, so they come along.
PROJECT_PARTS = ("CMakeLists.txt", "LICENSE", "cmake", "reader", "escape", "scan", "lister", "midiscan",
                 "python/CMakeLists.txt", "python/src")
PACKED = "_project"


def project_root():
    for root in (HERE.parent, HERE / PACKED):
        if (root / "scan" / "scanner.h").is_file() and (root / "python" / "src").is_dir():
            return root
    sys.exit("setup.py: the project's C++ sources are neither above this folder nor under "
             f"{PACKED}/ (an sdist's copy)")


def project_version():
    text = (project_root() / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\w+\s+VERSION\s+([0-9.]+)", text)
    if not match:
        sys.exit("setup.py: no project(... VERSION ...) in CMakeLists.txt")
    return match.group(1)


class CMakeBuild(build_ext):
    """Configures the project for the extension and builds that target."""

    def build_extension(self, ext):
        root = project_root()
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        # A build folder configured from another copy of the sources (a tree
        # moved, an sdist unpacked elsewhere) is made afresh.
        cache = build / "CMakeCache.txt"
        if cache.is_file() and f"CMAKE_HOME_DIRECTORY:INTERNAL={root}\n" not in cache.read_text(
                encoding="utf-8", errors="replace"):
            shutil.rmtree(build)
        configure = [
            "cmake", "-S", str(root), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DMF_PYTHON=ON", "-DMF_BUILD_TESTS=OFF", "-DMF_INSTALL=OFF",
            "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
            # The Python that runs this build is the one the module is for.
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        configure += os.environ.get("MIDISCAN_CMAKE_ARGS", "").split()
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(8, os.cpu_count() or 1))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "midiscan_python", "-j", jobs],
                       check=True)
        built = sorted((build / "python").glob("_engine*.so"))
        if not built:
            sys.exit(f"setup.py: the build made no _engine module in {build / 'python'}")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


class SdistWithSources(sdist):
    """An sdist that carries the project's C++ sources its wheel is built from."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        root = project_root()
        for part in PROJECT_PARTS:
            source, copy = root / part, pathlib.Path(base_dir) / PACKED / part
            copy.parent.mkdir(parents=True, exist_ok=True)
            if source.is_dir():
                shutil.copytree(source, copy, ignore=shutil.ignore_patterns("__pycache__"))
            else:
                shutil.copyfile(source, copy)


setup(
    version=project_version(),
    ext_modules=[Extension("midiscan._engine", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "sdist": SdistWithSources},
)
