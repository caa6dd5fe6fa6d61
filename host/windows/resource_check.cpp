// Reads an executable's resources back as Windows reads them: the icon group
// and its image count, the fixed and string version information with its
// translation, and the manifest parsed as XML (elements by namespace, so a
// value in a comment or under the wrong element does not count). One
// "key=value" line each.
#include <windows.h>

#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {
// Namespaces are compared as full URIs, so the manifest may bind any prefix to them.
constexpr const wchar_t *asmV3 = L"urn:schemas-microsoft-com:asm.v3";
constexpr const wchar_t *windowsSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
constexpr const wchar_t *compatibilityV1 = L"urn:schemas-microsoft-com:compatibility.v1";
// Compared without regard to case, since the hexadecimal digits of a GUID may be written either
// way.
constexpr const wchar_t *windows10Id = L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}";

// A flag stays false when its element is absent. The last three can be set before a later syntax
// error ends the reading, so they count only together with parsed.
struct ManifestFacts
{
    bool parsed = false;
    bool asInvoker = false;
    bool perMonitorV2 = false;
    bool windows10 = false;
};

// Returns an empty string for a missing attribute, which then matches none of the expected values.
// The reader must stand on an element; after a successful read it is moved back there, because
// readManifest still asks that element whether it is empty.
std::wstring attribute(IXmlReader *reader, const wchar_t *name)
{
    const wchar_t *value = nullptr;
    if (reader->MoveToAttributeByName(name, nullptr) != S_OK || reader->GetValue(&value, nullptr) != S_OK)
        return {};
    // Copied before the reader moves, since the pointer refers to the reader's own buffer.
    std::wstring result = value;
    reader->MoveToElement();
    return result;
}

std::wstring trimmed(std::wstring text)
{
    // Text of blanks alone gives npos here. That is tested before substr runs, which would throw
    // for such a start.
    const auto first = text.find_first_not_of(L" \t\r\n");
    const auto last = text.find_last_not_of(L" \t\r\n");
    return first == std::wstring::npos ? std::wstring() : text.substr(first, last - first + 1);
}

// Walks the manifest once, keeping a stack of open elements so that a value counts only in its
// proper place. The data needs no terminating null, as size bounds it.
ManifestFacts readManifest(const char *data, DWORD size)
{
    ManifestFacts facts;
    HMODULE xmllite = LoadLibraryW(L"xmllite.dll");
    using Create = HRESULT(WINAPI *)(REFIID, void **, IMalloc *);
    // The entry point is looked up at run time, so linking needs no import library for it. Null
    // when the library or the function is missing.
    auto create = xmllite
                      ? reinterpret_cast<Create>(reinterpret_cast<void *>(GetProcAddress(xmllite, "CreateXmlReader")))
                      : nullptr;
    IXmlReader *reader = nullptr;
    IStream *stream = SHCreateMemStream(reinterpret_cast<const BYTE *>(data), size);
    // The order matters: create is called only once it and the stream are known to exist, and the
    // reader is used only once it was made. With DTDs prohibited, a manifest that carries one
    // fails to parse.
    if (!create || !stream || create(__uuidof(IXmlReader), reinterpret_cast<void **>(&reader), nullptr) != S_OK ||
        reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit) != S_OK ||
        reader->SetInput(stream) != S_OK) {
        // Either pointer may be null here, depending on which step failed. The facts go back all
        // false, so the manifest is reported as not parsed.
        if (reader)
            reader->Release();
        if (stream)
            stream->Release();
        return facts;
    }
    // (namespace, local name) of the open elements, and the text of the innermost.
    std::vector<std::pair<std::wstring, std::wstring>> open;
    std::wstring text;
    XmlNodeType type;
    HRESULT status;
    // S_OK means another node, S_FALSE the end of the input, and anything else an error. The last
    // status is kept to tell the two endings apart.
    while ((status = reader->Read(&type)) == S_OK) {
        if (type == XmlNodeType_Element) {
            const wchar_t *name = nullptr;
            const wchar_t *ns = nullptr;
            reader->GetLocalName(&name, nullptr);
            reader->GetNamespaceUri(&ns, nullptr);
            // Copied at once, because attribute() moves the reader and the two pointers may not
            // survive that.
            const std::wstring element = name, space = ns;
            if (space == asmV3 && element == L"requestedExecutionLevel")
                facts.asInvoker = attribute(reader, L"level") == L"asInvoker";
            // The element itself is not on the stack yet, so back() is its parent. A supportedOS
            // outside an application element leaves the flag false.
            if (space == compatibilityV1 && element == L"supportedOS" &&
                _wcsicmp(attribute(reader, L"Id").c_str(), windows10Id) == 0)
                facts.windows10 = !open.empty() && open.back().second == L"application";
            // An empty element such as <a/> has no end node. Pushed, it would never be popped, and
            // a well-formed manifest would end with a non-empty stack.
            if (!reader->IsEmptyElement())
                open.emplace_back(space, element);
            text.clear();
        } else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA) {
            // Appended, because a comment or a CDATA section can split one text into several
            // nodes.
            const wchar_t *value = nullptr;
            reader->GetValue(&value, nullptr);
            text += value;
        } else if (type == XmlNodeType_EndElement && !open.empty()) {
            // Judged at the end tag, when the whole text has been gathered.
            if (open.back() == std::pair<std::wstring, std::wstring>(windowsSettings2016, L"dpiAwareness")) {
                // A list, most preferred first.
                const std::wstring value = trimmed(text);
                // For "PerMonitorV2, PerMonitor" the comma is at 12, so the first entry matches;
                // in the opposite order it does not. Without a comma, find gives npos and the
                // whole text is taken.
                facts.perMonitorV2 = trimmed(value.substr(0, value.find(L','))) == L"PerMonitorV2";
            }
            open.pop_back();
            text.clear();
        }
    }
    facts.parsed = status == S_FALSE && open.empty();
    reader->Release();
    stream->Release();
    return facts;
}
} // namespace

// Exits with 2 without an argument and 3 when the file cannot be loaded. A missing resource is no
// error: its lines are left out and the status is still 0.
int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 2;
    // Mapped as data, so none of the executable's code runs.
    HMODULE exe = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!exe)
        return 3;
    if (HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(101), RT_GROUP_ICON)) {
        // The pointer refers to the mapped module, so it needs no freeing but is valid only until
        // FreeLibrary.
        const auto *dir = static_cast<const WORD *>(LockResource(LoadResource(exe, group)));
        std::printf("icon101.images=%u\n", dir[2]); // GRPICONDIR: reserved, type, count
    }
    // Id 1 is where Windows looks for the manifest of an executable that starts a process.
    if (HRSRC manifest = FindResourceW(exe, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        const char *text = static_cast<const char *>(LockResource(LoadResource(exe, manifest)));
        const ManifestFacts facts = readManifest(text, SizeofResource(exe, manifest));
        std::printf("manifest.xml=%d\n", facts.parsed);
        std::printf("manifest.permonitorv2=%d\n", facts.parsed && facts.perMonitorV2);
        std::printf("manifest.asinvoker=%d\n", facts.parsed && facts.asInvoker);
        std::printf("manifest.windows10=%d\n", facts.parsed && facts.windows10);
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    // VerQueryValueW returns pointers into this block, so it has to outlive every value read
    // below. A size of 0 means no version information, and the whole part is skipped.
    std::string block(size, '\0');
    if (size && GetFileVersionInfoW(argv[1], 0, size, block.data())) {
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length)) {
            // Each DWORD packs two 16-bit numbers, high word first: 0x00010002 prints as 1.2.
            std::printf("version.numeric=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                        HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
            std::printf("version.product=%u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS),
                        LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                        LOWORD(fixed->dwProductVersionLS));
        }
        // The strings are read in the language and code page the translation
        // entry names, as Explorer reads them.
        WORD *translation = nullptr;
        wchar_t language[16] = L"";
        if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                           &length) &&
            length >= 2 * sizeof(WORD)) {
            std::printf("version.translation=%04x:%04x\n", translation[0], translation[1]);
            // The string table is named by eight hexadecimal digits: 0x0409 and 0x04b0 give
            // "040904b0". Only the first translation pair is used.
            std::swprintf(language, 16, L"%04x%04x", translation[0], translation[1]);
        }
        for (const wchar_t *name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                    L"OriginalFilename", L"ProductName", L"ProductVersion", L"LegalCopyright"}) {
            wchar_t *value = nullptr;
            const std::wstring path = std::wstring(L"\\StringFileInfo\\") + language + L"\\" + name;
            // Without a translation, language is still empty and no string is looked up. A name
            // the table lacks prints no line.
            if (*language && VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length))
                std::printf("version.%ls=%ls\n", name, value);
        }
    }
    FreeLibrary(exe);
    return 0;
}
