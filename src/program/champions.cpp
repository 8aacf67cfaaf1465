/*
 * Holds the fixed champion table and answers lookups on it: a ranked text search over seven fields
 * per champion, an exact identifier lookup, and the captions and names as program texts converted
 * with gbk() from the table's UTF-8. The search converts its fields once, into a table built on
 * the first findChampion call and kept for the program's life, and scores each field with
 * matchRank. The other lookups convert on each call. Every result is a position in the table,
 * which is also the item number in the champion list.
 */
#include "program/champions.h"

#include <algorithm>
#include <array>

#include "base/text_between.h"

namespace pimsor {

namespace {

// clang-format off
constexpr std::array<Champion, kChampionCount> kChampions{{
    {"暗裔剑魔", "亚托克斯", "Aatrox", "anyijianmo", "ayjm", "yatuokesi", "ytks"},  // 0
    {"星界游神", "巴德", "Bard", "xingjieyoushen", "xjys", "bade", "bd"},  // 1
    {"首领之傲", "厄加特", "Urgot", "shoulingzhiao", "slza", "ejiate", "ejt"},  // 2
    {"九尾妖狐", "阿狸", "Ahri", "jiuweiyaohu", "jwyh", "ali", "al"},  // 3
    {"暗影之拳", "阿卡丽", "Akali", "anyingzhiquan", "ayzq", "akali", "akl"},  // 4
    {"牛头酋长", "阿利斯塔", "Alistar", "niutouqiuzhang", "ntqz", "alisita", "alst"},  // 5
    {"殇之木乃伊", "阿木木", "Amumu", "shangzhimunaiyi", "szmny", "amumu", "amm"},  // 6
    {"黑暗之女", "安妮", "Annie", "heianzhinv", "hazn", "anni", "an"},  // 7
    {"寒冰射手", "艾希", "Ashe", "hanbingsheshou", "hbss", "aixi", "ax"},  // 8
    {"沙漠皇帝", "阿兹尔", "Azir", "shamohuangdi", "smhd", "azier", "aze"},  // 9
    {"蒸汽机器人", "布里茨", "Blitzcrank", "zhengqijiqiren", "zqjqr", "bulici", "blc"},  // 10
    {"复仇焰魂", "布兰德", "Brand", "fuchouyanhun", "fcyh", "bulande", "bld"},  // 11
    {"弗雷尔卓德之心", "布隆", "Braum", "fuleierzhuodezhixin", "flezdzx", "bulong", "bl"},  // 12
    {"皮城女警", "凯特琳", "Caitlyn", "pichengnvjing", "pcnj", "kaitelin", "ktl"},  // 13
    {"魔蛇之拥", "卡西奥佩娅", "Cassiopeia", "moshezhiyong", "mszy", "kaxiaopeiya", "kxapy"},  // 14
    {"虚空恐惧", "科加斯", "Chogath", "xukongkongju", "xkkj", "kejiasi", "kjs"},  // 15
    {"英勇投弹手", "库奇", "Corki", "yingyongtoudanshou", "yytds", "kuqi", "kq"},  // 16
    {"诺克萨斯之手", "德莱厄斯", "Darius", "nuokesasizhishou", "nksszs", "delaiesi", "dles"},  // 17
    {"皎月女神", "黛安娜", "Diana", "jiaoyuenvshen", "jyns", "daianna", "dan"},  // 18
    {"荣耀行刑官", "德莱文", "Draven", "rongyaoxingxingguan", "ryxxg", "delaiwen", "dlw"},  // 19
    {"祖安狂人", "蒙多医生", "DrMundo", "zuankuangren", "zakr", "mengduoyisheng", "mdys"},  // 20
    {"蜘蛛女皇", "伊莉丝", "Elise", "zhizhunvhuang", "zznh", "yilisi", "yls"},  // 21
    {"寡妇制造者", "伊芙琳", "Evelynn", "guafuzhizaozhe", "gfzzz", "yifulin", "yfl"},  // 22
    {"探险家", "伊泽瑞尔", "Ezreal", "tanxianjia", "txj", "yizeruier", "yzre"},  // 23
    {"稻草人", "费德提克", "Fiddlesticks", "daocaoren", "dcr", "feidetike", "fdtk"},  // 24
    {"无双剑姬", "菲奥娜", "Fiora", "wushuangjianji", "wsjj", "feiaona", "fan"},  // 25
    {"潮汐海灵", "菲兹", "Fizz", "chaoxihailing", "cxhl", "feizi", "fz"},  // 26
    {"哨兵之殇", "加里奥", "Galio", "shaobingzhishang", "sbzs", "jialiao", "jla"},  // 27
    {"海洋之灾", "普朗克", "Gangplank", "haiyangzhizai", "hyzz", "pulangke", "plk"},  // 28
    {"德玛西亚之力", "盖伦", "Garen", "demaxiyazhili", "dmxyzl", "gailun", "gl"},  // 29
    {"迷失之牙", "纳尔", "Gnar", "mishizhiya", "mszy", "naer", "ne"},  // 30
    {"酒桶", "古拉加斯", "Gragas", "jiutong", "jt", "gulajiasi", "gljs"},  // 31
    {"法外狂徒", "格雷福斯", "Graves", "fawaikuangtu", "fwkt", "geleifusi", "glfs"},  // 32
    {"战争之影", "赫卡里姆", "Hecarim", "zhanzhengzhiying", "zzzy", "hekalimu", "hklm"},  // 33
    {"黑默丁格", "大发明家", "Heimerdinger", "heimodingge", "hmdg", "dafamingjia", "dfmj"},  // 34
    {"刀锋意志", "艾瑞莉娅", "Irelia", "daofengyizhi", "dfyz", "airuiliya", "arly"},  // 35
    {"风暴之怒", "迦娜", "Janna", "fengbaozhinu", "fbzn", "jiana", "jn"},  // 36
    {"德玛西亚皇子", "嘉文四世", "JarvanIV", "demaxiyahuangzi", "dmxyhz", "jiawensishi", "jwss"},  // 37
    {"武器大师", "贾克斯", "Jax", "wuqidashi", "wqds", "jiakesi", "jks"},  // 38
    {"未来守护者", "杰斯", "Jayce", "weilaishouhuzhe", "wlshz", "jiesi", "js"},  // 39
    {"暴走萝莉", "金克丝", "Jinx", "baozouluoli", "bzll", "jinkesi", "jks"},  // 40
    {"天启者", "卡尔玛", "Karma", "tianqizhe", "tqz", "kaerma", "kem"},  // 41
    {"死亡颂唱者", "卡尔萨斯", "Karthus", "siwangsongchangzhe", "swscz", "kaersasi", "kess"},  // 42
    {"虚空行者", "卡萨丁", "Kassadin", "xukongxingzhe", "xkxz", "kasading", "ksd"},  // 43
    {"卡特琳娜", "不祥之刃", "Katarina", "katelinna", "ktln", "buxiangzhiren", "bxzr"},  // 44
    {"审判天使", "凯尔", "Kayle", "shenpantianshi", "spts", "kaier", "ke"},  // 45
    {"狂暴之心", "凯南", "Kennen", "kuangbaozhixin", "kbzx", "kainan", "kn"},  // 46
    {"虚空掠夺者", "卡兹克", "Khazix", "xukonglueduozhe", "xkldz", "kazike", "kzk"},  // 47
    {"深渊巨口", "克格莫", "KogMaw", "shenyuanjukou", "syjk", "kegemo", "kgm"},  // 48
    {"诡术妖姬", "乐芙兰", "Leblanc", "guishuyaoji", "gsyj", "lefulan", "lfl"},  // 49
    {"盲僧", "李青", "LeeSin", "mangseng", "ms", "liqing", "lq"},  // 50
    {"曙光女神", "蕾欧娜", "Leona", "shuguangnvshen", "sgns", "leiouna", "lon"},  // 51
    {"冰霜女巫", "丽桑卓", "Lissandra", "bingshuangnvwu", "bsnw", "lisangzhuo", "lsz"},  // 52
    {"圣枪游侠", "卢锡安", "Lucian", "shengqiangyouxia", "sqyx", "luxian", "lxa"},  // 53
    {"仙灵女巫", "璐璐", "Lulu", "xianlingnvwu", "xlnw", "lulu", "ll"},  // 54
    {"光辉女郎", "拉克丝", "Lux", "guanghuinvlang", "ghnl", "lakesi", "lks"},  // 55
    {"熔岩巨兽", "墨菲特", "Malphite", "rongyanjushou", "ryjs", "mofeite", "mft"},  // 56
    {"虚空先知", "玛尔扎哈", "Malzahar", "xukongxianzhi", "xkxz", "maerzhaha", "mezh"},  // 57
    {"扭曲树精", "茂凯", "Maokai", "niuqushujing", "nqsj", "maokai", "mk"},  // 58
    {"无极剑圣", "易", "MasterYi", "wujijiansheng", "wjjs", "yi", "y"},  // 59
    {"赏金猎人", "厄运小姐", "MissFortune", "shangjinlieren", "sjlr", "eyunxiaojie", "eyxj"},  // 60
    {"齐天大圣", "孙悟空", "MonkeyKing", "qitiandasheng", "qtds", "sunwukong", "swk"},  // 61
    {"金属大师", "莫德凯撒", "Mordekaiser", "jinshudashi", "jsds", "modekaisa", "mdks"},  // 62
    {"堕落天使", "莫甘娜", "Morgana", "duoluotianshi", "dlts", "moganna", "mgn"},  // 63
    {"唤潮鲛姬", "娜美", "Nami", "huanchaojiaoji", "hcjj", "namei", "nm"},  // 64
    {"沙漠死神", "内瑟斯", "Nasus", "shamosishen", "smss", "neisesi", "nss"},  // 65
    {"深海泰坦", "诺提勒斯", "Nautilus", "shenhaitaitan", "shtt", "nuotilesi", "ntls"},  // 66
    {"狂野女猎手", "奈德丽", "Nidalee", "kuangyenvlieshou", "kynls", "naideli", "ndl"},  // 67
    {"永恒梦魇", "魔腾", "Nocturne", "yonghengmengyan", "yhmy", "moteng", "mt"},  // 68
    {"雪人骑士", "努努", "Nunu", "xuerenqishi", "xrqs", "nunu", "nn"},  // 69
    {"狂战士", "奥拉夫", "Olaf", "kuangzhanshi", "kzs", "aolafu", "alf"},  // 70
    {"发条魔灵", "奥莉安娜", "Orianna", "fatiaomoling", "ftml", "aolianna", "alan"},  // 71
    {"战争之王", "潘森", "Pantheon", "zhanzhengzhiwang", "zzzw", "pansen", "ps"},  // 72
    {"钢铁大使", "波比", "Poppy", "gangtiedashi", "gtds", "bobi", "bb"},  // 73
    {"披甲龙龟", "拉莫斯", "Rammus", "pijialonggui", "pjlg", "lamosi", "lms"},  // 74
    {"荒漠屠夫", "雷克顿", "Renekton", "huangmotufu", "hmtf", "leikedun", "lkd"},  // 75
    {"傲之追猎者", "雷恩加尔", "Rengar", "aozhizhuiliezhe", "azzlz", "leienjiaer", "leje"},  // 76
    {"放逐之刃", "锐雯", "Riven", "fangzhuzhiren", "fzzr", "ruiwen", "rw"},  // 77
    {"机械公敌", "兰博", "Rumble", "jixiegongdi", "jxgd", "lanbo", "lb"},  // 78
    {"流浪法师", "瑞兹", "Ryze", "liulangfashi", "llfs", "ruizi", "rz"},  // 79
    {"凛冬之怒", "瑟庄妮", "Sejuani", "lindongzhinu", "ldzn", "sezhuangni", "szn"},  // 80
    {"恶魔小丑", "萨科", "Shaco", "emoxiaochou", "emxc", "sake", "sk"},  // 81
    {"暮光之眼", "慎", "Shen", "muguangzhiyan", "mgzy", "shen", "s"},  // 82
    {"龙血武姬", "希瓦娜", "Shyvana", "longxuewuji", "lxwj", "xiwana", "xwn"},  // 83
    {"炼金术士", "辛吉德", "Singed", "lianjinshushi", "ljss", "xinjide", "xjd"},  // 84
    {"亡灵勇士", "赛恩", "Sion", "wanglingyongshi", "wlys", "saien", "se"},  // 85
    {"战争女神", "希维尔", "Sivir", "zhanzhengnvshen", "zzns", "xiweier", "xwe"},  // 86
    {"水晶先锋", "斯卡纳", "Skarner", "shuijingxianfeng", "sjxf", "sikana", "skn"},  // 87
    {"琴瑟仙女", "娑娜", "Sona", "qinsexiannv", "qsxn", "suona", "sn"},  // 88
    {"众星之子", "索拉卡", "Soraka", "zhongxingzhizi", "zxzz", "suolaka", "slk"},  // 89
    {"暗黑元首", "辛德拉", "Syndra", "anheiyuanshou", "ahys", "xindela", "xdl"},  // 90
    {"策士统领", "斯维因", "Swain", "ceshitongling", "cstl", "siweiyin", "swy"},  // 91
    {"刀锋之影", "泰隆", "Talon", "daofengzhiying", "dfzy", "tailong", "tl"},  // 92
    {"宝石骑士", "塔里克", "Taric", "baoshiqishi", "bsqs", "talike", "tlk"},  // 93
    {"迅捷斥候", "提莫", "Teemo", "xunjiechihou", "xjch", "timo", "tm"},  // 94
    {"魂锁典狱长", "锤石", "Thresh", "hunsuodianyuzhang", "hsdyz", "chuishi", "cs"},  // 95
    {"麦林炮手", "崔丝塔娜", "Tristana", "mailinpaoshou", "mlps", "cuisitana", "cstn"},  // 96
    {"巨魔之王", "特朗德尔", "Trundle", "jumozhiwang", "jmzw", "telangdeer", "tlde"},  // 97
    {"蛮族之王", "泰达米尔", "Tryndamere", "manzuzhiwang", "mzzw", "taidamier", "tdme"},  // 98
    {"卡牌大师", "崔斯特", "TwistedFate", "kapaidashi", "kpds", "cuisite", "cst"},  // 99
    {"瘟疫之源", "图奇", "Twitch", "wenyizhiyuan", "wyzy", "tuqi", "tq"},  // 100
    {"兽灵行者", "乌迪尔", "Udyr", "shoulingxingzhe", "slxz", "wudier", "wde"},  // 101
    {"惩戒之箭", "韦鲁斯", "Varus", "chengjiezhijian", "cjzj", "weilusi", "wls"},  // 102
    {"暗夜猎手", "薇恩", "Vayne", "anyelieshou", "ayls", "weien", "we"},  // 103
    {"邪恶小法师 ", "维迦", "Veigar", "xieexiaofashi", "xexfs", "weijia", "wj"},  // 104
    {"虚空之眼", "维克兹", "Velkoz", "xukongzhiyan", "xkzy", "weikezi", "wkz"},  // 105
    {"皮城执法官", "蔚", "VI", "pichengzhifaguan", "pczfg", "wei", "w"},  // 106
    {"机械先驱", "维克托", "Viktor", "jixiexianqu", "jxxq", "weiketuo", "wkt"},  // 107
    {"猩红收割者", "弗拉基米尔", "Vladimir", "xinghongshougezhe", "xhsgz", "fulajimier", "fljme"},  // 108
    {"雷霆咆哮", "沃利贝尔", "Volibear", "leitingpaoxiao", "ltpx", "wolibeier", "wlbe"},  // 109
    {"嗜血猎手", "沃里克", "Warwick", "shixuelieshou", "sxls", "wolike", "wlk"},  // 110
    {"远古巫灵", "泽拉斯", "Xerath", "yuanguwuling", "ygwl", "zelasi", "zls"},  // 111
    {"德邦总管", "赵信", "XinZhao", "debangzongguan", "dbzg", "zhaoxin", "zx"},  // 112
    {"疾风剑豪", "亚索", "Yasuo", "jifengjianhao", "jfjh", "yasuo", "ys"},  // 113
    {"掘墓者", "约里克", "Yorick", "juemuzhe", "jmz", "yuelike", "ylk"},  // 114
    {"生化魔人", "扎克", "Zac", "shenghuamoren", "shmr", "zhake", "zk"},  // 115
    {"影流之主", "劫", "Zed", "yingliuzhizhu", "ylzz", "jie", "j"},  // 116
    {"爆破鬼才", "吉格斯", "Ziggs", "baopoguicai", "bpgc", "jigesi", "jgs"},  // 117
    {"时光守护者", "基兰", "Zilean", "shiguangshouhuzhe", "sgshz", "jilan", "jl"},  // 118
    {"荆棘之兴", "婕拉", "Zyra", "jingjizhixing", "jjzx", "jiela", "jl"},  // 119
    {"复仇之矛", "卡莉丝塔", "Kalista", "fuchouzhimao", "fczm", "kalisita", "klst"},  // 120
    {"时间刺客", "艾克", "Ekko", "shijiancike", "sjck", "aike", "ak"},  // 121
    {"永猎之子", "千珏", "Kindred", "yongliezhizi", "ylzz", "qianjue", "qj"},  // 122
    {"德玛西亚之翼", "奎因", "Quinn", "demaxiyazhiyi", "dmxyzy", "kuiyin", "ky"},  // 123
    {"虚空遁地兽", "雷克塞", "RekSai", "xukongdundishou", "xkdds", "leikesai", "lks"},  // 124
    {"河流之王", "塔姆", "TahmKench", "heliuzhiwang", "hlzw", "tamu", "tm"},  // 125
    {"海兽祭司", "俄洛伊", "Illaoi", "haishoujisi", "hsjs", "eluoyi", "ely"},  // 126
}};
// clang-format on

// How well a field answers a search: lower is better, kNoMatch not at all.
constexpr int kNoMatch = 3;

// Ranks a field by where the case-insensitive search first occurs in it; findMarker gives a
// 1-based position, or 0 when there is none. Only that first occurrence counts, so a later one at
// the field's start is never considered.
int matchRank(std::string_view field, std::string_view search) {
  const int at = findMarker(field, search, 1, false);
  // No occurrence ranks kNoMatch, which is never below the starting best rank, so such a field
  // cannot win.
  if (at == 0) return kNoMatch;
  // Found past the field's start, e.g. "al" in "kalisita" at position 2, ranks 2.
  if (at > 1) return 2;
  // Found at the start: 0 when the search covers the whole field, else 1. For example, "al" ranks
  // 0 against "al" and 1 against "alisita". The length test uses the trimmed field, so a caption
  // written with a trailing blank still ranks 0 for its whole text.
  return search.size() == trim(field).size() ? 0 : 1;
}

// Searches compare program texts; the table is written in UTF-8.
struct SearchFields {
  // One row per table entry, in table order. Each row holds the caption and spoken name converted
  // to program text, then the identifier and the four pinyin columns as written.
  std::array<std::array<Text, 7>, kChampionCount> of;
  SearchFields() {
    for (size_t i = 0; i < kChampions.size(); ++i) {
      const Champion& c = kChampions[i];
      // Within a row the fields are tried in this order, and a later field of the same entry
      // replaces the best only with a strictly lower rank.
      of[i] = {gbk(c.caption),    gbk(c.spokenName), c.identifier,    c.captionPinyin,
               c.captionInitials, c.spokenPinyin,    c.spokenInitials};
    }
  }
};

}  // namespace

int findChampion(const Text& search) {
  // Initialised once, on the first call, under the language's rule for function-local statics;
  // later calls reuse the converted texts.
  static const SearchFields fields;
  // Blanks around the search are dropped first; a search that is empty or only blanks returns
  // index 0 without comparing anything.
  const std::string_view wanted = trim(search);
  if (wanted.empty()) return 0;
  // bestRank starts at kNoMatch, so only a field that matches at all can set best; with no match
  // anywhere best stays -1.
  int best = -1, bestRank = kNoMatch;
  for (size_t i = 0; i < kChampions.size(); ++i) {
    // Every field of every entry is scored; the loop does not stop at rank 0, and a later rank 0
    // cannot displace an earlier one.
    for (const Text& field : fields.of[i]) {
      const int rank = matchRank(field, wanted);
      // Strictly lower only, so on equal ranks the earlier entry stays. Example: "jks" is the
      // whole spoken initials of both entry 38 and entry 40; both rank 0, and 38 is returned.
      if (rank < bestRank) {
        best = static_cast<int>(i);
        bestRank = rank;
      }
    }
  }
  // The index of the first entry holding the best-ranked field, or -1 when nothing matched.
  return best;
}

// The span views the static array itself, so it stays valid for the program's whole run and no
// entry is copied.
std::span<const Champion, kChampionCount> championTable() { return kChampions; }

// Converts every caption on each call and keeps each as written, trailing blank included; index i
// of the result is item i of the list.
std::vector<Text> championCaptions() {
  std::vector<Text> captions;
  // Room for all kChampionCount captions up front, so the push_back loop does not reallocate.
  captions.reserve(kChampions.size());
  for (const Champion& c : kChampions) captions.push_back(gbk(c.caption));
  return captions;
}

// A linear, case-sensitive comparison against each identifier: "VI" is found, while "vi" and "Vi"
// are not. The first equal entry wins.
int championIndex(std::string_view identifier) {
  for (size_t i = 0; i < kChampions.size(); ++i)
    if (identifier == kChampions[i].identifier) return static_cast<int>(i);
  return -1;
}

Text championName(std::string_view identifier) {
  // An unknown identifier, including one that differs only in case, gives -1 here and an empty
  // text below.
  int index = championIndex(identifier);
  if (index < 0) return {};
  // Trims before converting, so the caption written with a trailing blank comes back without it,
  // unlike in championCaptions. The index is in range because championIndex took it from the
  // table.
  return gbk(trim(kChampions[static_cast<size_t>(index)].caption));
}

}  // namespace pimsor
