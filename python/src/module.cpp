// midiscan._engine: the scan engine for Python. A session reads one input at
// a time with the interpreter's lock released, so that other threads run
// while a file is read; what the input gave is then made into Python objects
// with the lock held.
#include "collecting_sink.h"
#include "events/text_event.h"
#include "session.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

// Owned references, made once for the life of the process: the keys of the
// records and the names of the types.
struct Names {
    PyObject *file, *track, *tick, *seconds, *type, *kind, *text, *encoding, *raw;
    PyObject *status, *format, *tracks, *division, *texts, *title, *lyrics, *message;
    std::array<PyObject *, 16> kinds;
};

PyObject *interned(const char *text) {
    PyObject *name = PyUnicode_InternFromString(text);
    if (name == nullptr) throw py::error_already_set();
    return name;
}

const Names &names() {
    static const Names made = [] {
        Names n{};
        n.file = interned("file");
        n.track = interned("track");
        n.tick = interned("tick");
        n.seconds = interned("seconds");
        n.type = interned("type");
        n.kind = interned("kind");
        n.text = interned("text");
        n.encoding = interned("encoding");
        n.raw = interned("raw");
        n.status = interned("status");
        n.format = interned("format");
        n.tracks = interned("tracks");
        n.division = interned("division");
        n.texts = interned("texts");
        n.title = interned("title");
        n.lyrics = interned("lyrics");
        n.message = interned("message");
        for (std::size_t type = 0; type < 16; ++type)
            n.kinds[type] = interned(std::string(scan::typeName(static_cast<int>(type))).c_str());
        return n;
    }();
    return made;
}

// Takes the new reference `value` (null: the error set) into `dict`.
void put(PyObject *dict, PyObject *key, PyObject *value) {
    if (value == nullptr) throw py::error_already_set();
    const int failed = PyDict_SetItem(dict, key, value);
    Py_DECREF(value);
    if (failed != 0) throw py::error_already_set();
}

PyObject *utf8(std::string_view text) {
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
}

// A new reference to `object`.
PyObject *ref(PyObject *object) {
    Py_INCREF(object);
    return object;
}

PyObject *noneRef() { return ref(Py_None); }

py::dict newDict() { return py::reinterpret_steal<py::dict>(PyDict_New()); }

py::list textRecords(const pyscan::Batch &batch, const py::object &file) {
    const Names &n = names();
    std::vector<py::object> encodings;
    for (const std::string &name : batch.encodings) encodings.push_back(py::reinterpret_steal<py::object>(utf8(name)));
    py::list records(static_cast<Py_ssize_t>(batch.texts.size()));
    Py_ssize_t at = 0;
    for (const pyscan::TextRecord &record : batch.texts) {
        py::dict dict = newDict();
        PyObject *d = dict.ptr();
        if (d == nullptr) throw py::error_already_set();
        put(d, n.file, ref(file.ptr()));
        put(d, n.track, PyLong_FromUnsignedLong(record.track));
        put(d, n.tick, PyLong_FromLongLong(record.tick));
        put(d, n.seconds, record.timed ? PyFloat_FromDouble(record.seconds) : noneRef());
        put(d, n.type, PyLong_FromLong(record.type));
        put(d, n.kind, ref(n.kinds[static_cast<std::size_t>(record.type & 0x0F)]));
        // The decoder's UTF-8 is valid: strict decoding does not fail.
        put(d, n.text, PyUnicode_DecodeUTF8(batch.bytes.data() + record.textAt,
                                            static_cast<Py_ssize_t>(record.textLength), "strict"));
        put(d, n.encoding, ref(encodings[record.encoding].ptr()));
        put(d, n.raw, PyBytes_FromStringAndSize(batch.bytes.data() + record.rawAt,
                                                static_cast<Py_ssize_t>(record.rawLength)));
        PyList_SET_ITEM(records.ptr(), at++, dict.release().ptr());
    }
    return records;
}

py::list summaryRecords(const pyscan::Batch &batch, const py::object &file) {
    const Names &n = names();
    py::list records;
    for (const pyscan::SummaryRecord &record : batch.summaries) {
        py::dict dict = newDict();
        PyObject *d = dict.ptr();
        put(d, n.file, ref(file.ptr()));
        put(d, n.status, utf8(record.status));
        put(d, n.format, record.headerKnown ? PyLong_FromLong(record.format) : noneRef());
        put(d, n.tracks, record.headerKnown ? PyLong_FromLong(record.tracks) : noneRef());
        put(d, n.division, record.headerKnown ? PyLong_FromLong(record.division) : noneRef());
        put(d, n.seconds, record.timed ? PyFloat_FromDouble(record.seconds) : noneRef());
        put(d, n.texts, record.opened ? PyLong_FromUnsignedLongLong(record.texts) : noneRef());
        put(d, n.encoding, record.opened ? utf8(record.encoding) : noneRef());
        put(d, n.title, record.opened && !record.title.empty() ? utf8(record.title) : noneRef());
        put(d, n.lyrics, record.opened ? PyLong_FromUnsignedLongLong(record.lyricLines) : noneRef());
        put(d, n.message, utf8(record.message));
        records.append(std::move(dict));
    }
    return records;
}

py::list lyricsRecords(const pyscan::Batch &batch, const py::object &file) {
    const Names &n = names();
    py::list records;
    if (batch.lyrics.empty()) return records;
    py::dict dict = newDict();
    put(dict.ptr(), n.file, ref(file.ptr()));
    // The lines' bytes as the command writes them, kept whole.
    put(dict.ptr(), n.text, utf8(batch.lyrics));
    records.append(std::move(dict));
    return records;
}

// What one input gave: its records, and (status, message) when it failed.
py::tuple result(pyscan::Mode mode, const pyscan::Batch &batch, const py::object &file) {
    py::list records;
    switch (mode) {
    case pyscan::Mode::Records: records = textRecords(batch, file); break;
    case pyscan::Mode::Summary: records = summaryRecords(batch, file); break;
    case pyscan::Mode::Lyrics:
    case pyscan::Mode::Lrc: records = lyricsRecords(batch, file); break;
    }
    py::object failure = py::none();
    if (!batch.failure.empty())
        failure = py::make_tuple(py::str(batch.failure),
                                 py::reinterpret_steal<py::object>(utf8(batch.message)));
    return py::make_tuple(std::move(records), std::move(failure));
}

class PySession {
public:
    PySession(const std::string &mode, const std::vector<int> &types, const std::string &encoding,
              const std::vector<std::string> &preferred, bool strict, bool words,
              const std::vector<std::uint32_t> &tracks) {
        pyscan::SessionSettings settings;
        if (mode == "records") {
            settings.mode = pyscan::Mode::Records;
        } else if (mode == "summary") {
            settings.mode = pyscan::Mode::Summary;
        } else if (mode == "lyrics") {
            settings.mode = pyscan::Mode::Lyrics;
        } else if (mode == "lrc") {
            settings.mode = pyscan::Mode::Lrc;
        } else {
            throw py::value_error("unknown mode '" + mode + "'");
        }
        for (int type : types)
            if (type < 1 || type > 15) throw py::value_error("type " + std::to_string(type) + " is not 1-15");
        for (const std::string &name : encoding == "auto" ? preferred : std::vector<std::string>{encoding})
            if (!pyscan::knownEncoding(name)) throw py::value_error("unknown encoding '" + name + "'");
        settings.types = types;
        settings.encoding = encoding;
        settings.preferred = preferred;
        settings.strict = strict;
        settings.words = words;
        settings.tracks = tracks;
        mode_ = settings.mode;
        session_ = std::make_unique<pyscan::Session>(settings);
    }

    // Reads the next input of `inputs`: None at the end, else (file,
    // records, failure), `file` the input's name as the records give it.
    py::object readNext(pyscan::PathInputs &inputs) {
        scan::Input input;
        pyscan::Batch batch;
        bool found = false;
        {
            py::gil_scoped_release release;
            found = inputs.next(input);
            if (found) session_->scanInput(input, batch);
        }
        if (!found) return py::none();
        const py::object file = py::reinterpret_steal<py::object>(
            PyUnicode_DecodeFSDefaultAndSize(input.label.data(), static_cast<Py_ssize_t>(input.label.size())));
        if (!file) throw py::error_already_set();
        py::tuple got = result(mode_, batch, file);
        return py::make_tuple(file, got[0], got[1]);
    }

    py::tuple scanBytes(const py::bytes &label, const py::object &data, const py::object &file) {
        const std::string labelBytes = label;
        // Bytes are immutable and held here: read in place. Any other buffer
        // is copied first, since another thread may change it meanwhile.
        std::string copy;
        const unsigned char *at = nullptr;
        std::size_t length = 0;
        if (PyBytes_Check(data.ptr())) {
            at = reinterpret_cast<const unsigned char *>(PyBytes_AS_STRING(data.ptr()));
            length = static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr()));
        } else {
            Py_buffer view;
            if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_SIMPLE) != 0) throw py::error_already_set();
            copy.assign(static_cast<const char *>(view.buf), static_cast<std::size_t>(view.len));
            PyBuffer_Release(&view);
            at = reinterpret_cast<const unsigned char *>(copy.data());
            length = copy.size();
        }
        pyscan::Batch batch;
        {
            py::gil_scoped_release release;
            session_->scanBytes(labelBytes, at, length, batch);
        }
        return result(mode_, batch, file);
    }

    py::tuple unopened(const py::bytes &label, const std::string &message, const py::object &file) {
        pyscan::Batch batch;
        session_->unopened(label, message, batch);
        return result(mode_, batch, file);
    }

private:
    pyscan::Mode mode_;
    std::unique_ptr<pyscan::Session> session_;
};

// The inputs of one path, read one at a time by their session.
class PyWalk {
public:
    PyWalk(py::object session, const py::bytes &path)
        : owner_(std::move(session)), session_(owner_.cast<PySession *>()), inputs_(std::string(path)) {}
    py::object next() { return session_->readNext(inputs_); }

private:
    py::object owner_;  // keeps the session alive
    PySession *session_;
    pyscan::PathInputs inputs_;
};

}  // namespace

PYBIND11_MODULE(_engine, m) {
    m.doc() = "The midiscan engine; use the functions of the midiscan package.";
    names();
    m.attr("__version__") = MIDISCAN_VERSION;
    py::class_<PySession>(m, "Session", "One scan's settings, scanner and sink.")
        .def(py::init<const std::string &, const std::vector<int> &, const std::string &,
                      const std::vector<std::string> &, bool, bool, const std::vector<std::uint32_t> &>(),
             py::arg("mode"), py::arg("types"), py::arg("encoding"), py::arg("preferred"), py::arg("strict"),
             py::arg("words"), py::arg("tracks"))
        .def("walk",
             [](py::object self, const py::bytes &path) { return std::make_unique<PyWalk>(std::move(self), path); },
             py::arg("path"), "The inputs that a path names: a file, or a folder walked.")
        .def("scan_bytes", &PySession::scanBytes, py::arg("label"), py::arg("data"), py::arg("file"),
             "Reads bytes: (records, failure), failure None or (status, message).")
        .def("unopened", &PySession::unopened, py::arg("label"), py::arg("message"), py::arg("file"),
             "An input that could not be listed: its summary record, if summaries are asked for.");
    py::class_<PyWalk>(m, "Walk", "The inputs of one path, read one at a time.")
        .def("next", &PyWalk::next, "The next input read: None at the end, else (file, records, failure).");
    m.def("parse_type", [](const std::string &item) { return scan::parseType(item); }, py::arg("item"),
          "The meta type that a name or number names, as midiscan -t reads it; 0 for none.");
    m.def("known_encoding", &pyscan::knownEncoding, py::arg("name"),
          "Whether the system's converter knows the character set.");
}
