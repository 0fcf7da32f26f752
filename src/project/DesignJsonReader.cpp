// The reader of the JSON form: RapidJSON's event parser, iterative so that nesting costs no
// stack, hands every value to DesignJsonHandler. Nothing else of the text is kept, so a load
// holds the design (its arrays grow by doubling, at most three times its size while they move)
// and a chunk of the text.

#include "DesignJson.h"
#include "JsonHandler.h"
#include "JsonStream.h"
#include "ProjectHeader.h"

#include <rapidjson/reader.h>

#include <cerrno>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace {

// What the parser says of text that is not JSON.
std::string SyntaxError(rapidjson::ParseErrorCode code) {
    using namespace rapidjson;
    // Codes without a case of their own share the default wording, among them the one RapidJSON
    // gives when a handler ends the parse.
    switch (code) {
    case kParseErrorDocumentEmpty:
        return "текст пуст";
    case kParseErrorDocumentRootNotSingular:
        return "после закрывающей «}» есть ещё текст";
    case kParseErrorObjectMissName:
        return "ожидалось имя поля в кавычках";
    case kParseErrorObjectMissColon:
        return "ожидалось «:»";
    case kParseErrorObjectMissCommaOrCurlyBracket:
        return "ожидалась «,» или «}»";
    case kParseErrorArrayMissCommaOrSquareBracket:
        return "ожидалась «,» или «]»";
    case kParseErrorStringUnicodeEscapeInvalidHex:
    case kParseErrorStringUnicodeSurrogateInvalid:
    case kParseErrorStringEscapeInvalid:
        return "неверная escape-последовательность в строке";
    case kParseErrorStringMissQuotationMark:
        return "строка не закрыта кавычкой";
    case kParseErrorStringInvalidEncoding:
        return "текст не в кодировке UTF-8";
    case kParseErrorNumberMissFraction:
    case kParseErrorNumberMissExponent:
        return "неверная запись числа";
    case kParseErrorNumberTooBig:
        return "число слишком велико";
    default:
        return "здесь ожидалось значение JSON";
    }
}

} // namespace

// Parses the stream and turns whatever went wrong into one failure. The causes are asked in a
// fixed order: the stream's stop, the handler's refusal, then the parser's error, because the
// first two also cut the parse short and the parser's code would hide them. The caller sets the
// json flag and adds the file's name to the failure.
JsonLoadResult ReadDesignJson(JsonStream& stream) {
    JsonLoadResult result;
    // Takes the stream's position at the moment of the call, so it must be called before anything
    // more is read.
    const auto at = [&](const std::string& what) {
        return "строка " + std::to_string(stream.line()) + ", столбец " +
               std::to_string(stream.column()) + ": " + what;
    };
    // No JSON text can begin with this byte, so one byte is enough to tell. LooksLikeJson lets
    // such a file through so that it gets this message rather than a general syntax error.
    if (stream.Peek() == '\xEF') {
        result.failure = Failure{at("текст начинается с метки порядка байтов (BOM), а JSON "
                                    "пишется в UTF-8 без неё")};
        return result;
    }
    try {
        DesignJsonHandler handler(stream);
        rapidjson::Reader reader;
        // Numbers reach the handler as their text, unconverted, so the conversion is its own.
        // RapidJSON checks the encoding only when asked; without that flag malformed UTF-8 in a
        // string would pass.
        constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                                    rapidjson::kParseNumbersAsStringsFlag |
                                    rapidjson::kParseValidateEncodingFlag;
        const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, handler);
        switch (stream.stopped()) {
        case JsonStream::Stop::None:
            break;
        case JsonStream::Stop::Nul:
            result.failure = Failure{at("в тексте нулевой байт")};
            return result;
        case JsonStream::Stop::TooLong:
            result.failure =
                Failure{"текст длиннее " + std::to_string(kMaxDesignJsonBytes) + " байт"};
            return result;
        case JsonStream::Stop::ReadFailed:
            result.failure = SystemFailure(stream.error());
            return result;
        case JsonStream::Stop::Cancelled:
            result.cancelled = true;
            result.failure = Failure{"загрузка отменена"};
            return result;
        }
        // A handler that returns false leaves the parser with a termination code, which
        // SyntaxError would word as a missing value; the handler's reason is the true one.
        if (handler.refused()) {
            result.failure = Failure{handler.reason()};
            return result;
        }
        // An error at the end of the text means it breaks off, whatever the parser was waiting
        // for: {"version": 1 is reported as cut short, not as lacking a comma. An empty text keeps
        // its own message.
        if (parsed.IsError()) {
            result.failure =
                Failure{at(stream.AtEnd() && parsed.Code() != rapidjson::kParseErrorDocumentEmpty
                               ? "текст обрывается"
                               : SyntaxError(parsed.Code()))};
            return result;
        }
        // Reached only when the stream, the handler and the parser have all reported nothing
        // wrong.
        return handler.Finish();
    } catch (const std::bad_alloc&) {
        // Leaving the try block has already destroyed the handler and the reader, so their memory
        // is free again before the failure is built.
        result = {};
        result.failure = SystemFailure(ENOMEM);
        return result;
    }
}

namespace {

// A whole text in memory, handed out as one chunk.
class TextSource : public JsonChunkSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    // The first call gives the whole text and the next an empty chunk, which marks the end as in
    // FileChunks. It cannot fail, so the error is left alone. The source holds only a view: the
    // text must outlive it.
    bool Next(std::span<const char>& chunk, int&) override {
        chunk = {text_.data(), text_.size()};
        text_ = {};
        return true;
    }

  private:
    std::string_view text_;
};

} // namespace

JsonLoadResult ReadDesignJsonText(std::string_view text) {
    JsonLoadResult result;
    // Checked before any parsing, with the same wording as for a stream that runs too long.
    if (text.size() > kMaxDesignJsonBytes) {
        result.failure = Failure{"текст длиннее " + std::to_string(kMaxDesignJsonBytes) + " байт"};
        return result;
    }
    TextSource source(text);
    const LoadProgress none;
    JsonStream stream(source, text.size(), kMaxDesignJsonBytes, none);
    result = ReadDesignJson(stream);
    // Set after the assignment above, which replaces the whole result.
    result.json = true;
    return result;
}

// The name serves only to word a failure; no file is opened.
JsonLoadResult ParseDesignJson(std::string_view text, const std::string& displayName) {
    JsonLoadResult result = ReadDesignJsonText(text);
    if (!result.ok()) {
        result.failure = LoadFailure(displayName, *result.failure);
    }
    return result;
}

bool LooksLikeJson(std::string_view start) {
    if (start.substr(0, 3) == "\xEF\xBB\xBF") {
        return true;
    }
    // Skips just the four blanks JSON allows: "  {" gives first = 2 and true. A start that is all
    // blanks, or opens with "[", is not taken for JSON.
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && start[first] == '{';
}
