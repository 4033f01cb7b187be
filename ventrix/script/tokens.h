// Token codes the scanner hands the parser. Single characters are their own
// codes (1 to 127); 0 is the end of input. The grammar declares the same
// numbers and checks them against these.
#pragma once

namespace kelvra::ventrix::script::token {

inline constexpr int kEnd = 0;
inline constexpr int kUndefined = 257;  // a byte no rule can use (NUL, bytes 128 to 255 outside literals)
inline constexpr int IDSTRING = 258;
inline constexpr int QSTRING = 259;
inline constexpr int NUMBER = 260;
inline constexpr int CONSTSCRIPT = 261;
inline constexpr int OBJECT_KEYWORD = 262;
inline constexpr int DEFINE_KEYWORD = 263;
inline constexpr int IF_KEYWORD = 264;
inline constexpr int ELSE_KEYWORD = 265;
inline constexpr int WHILE_KEYWORD = 266;
inline constexpr int LOG_AND = 267;
inline constexpr int LOG_OR = 268;
inline constexpr int NOT_EQ = 269;
inline constexpr int EQ = 270;
inline constexpr int UMINUS = 271;

}  // namespace kelvra::ventrix::script::token
