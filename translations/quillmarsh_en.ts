<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>qm::CAboutDlg</name>
    <message>
        <source>关于 Quillmarsh</source>
        <translation>About Quillmarsh</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>联系本人</source>
        <translation>Contact me</translation>
    </message>
</context>
<context>
    <name>qm::CChildFrame</name>
    <message>
        <source>保存图片为</source>
        <translation>Save picture as</translation>
    </message>
    <message>
        <source>替换图片为</source>
        <translation>Replace picture with</translation>
    </message>
    <message>
        <source>原始大小 (Ctrl+滚轮缩放)</source>
        <translation>Actual size (Ctrl+wheel zooms)</translation>
    </message>
    <message>
        <source>适合窗口</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>缩放图片以适合窗口 (Ctrl+滚轮缩放)</source>
        <translation>Scale the picture to fit the window (Ctrl+wheel zooms)</translation>
    </message>
</context>
<context>
    <name>qm::CEventFrame</name>
    <message>
        <source>代码 - </source>
        <translation>Code - </translation>
    </message>
    <message>
        <source>通用</source>
        <translation>(General)</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>源代码</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>在反汇编列表与反编译的源代码之间切换</source>
        <translation>Switch between the disassembly listing and the decompiled source</translation>
    </message>
    <message>
        <source>重命名函数</source>
        <translation>Rename Procedure</translation>
    </message>
    <message>
        <source>%1 的新名称 (留空则恢复原名):</source>
        <translation>New name of %1 (empty: its own name again):</translation>
    </message>
    <message>
        <source>注释</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>%1 行的注释 (留空则删除):</source>
        <translation>Comment on line %1 (empty: none):</translation>
    </message>
    <message>
        <source>转到引用的函数(&amp;G)</source>
        <translation>&amp;Go to the Procedure Referred To</translation>
    </message>
    <message>
        <source>重命名函数(&amp;N)...</source>
        <translation>Re&amp;name Procedure...</translation>
    </message>
    <message>
        <source>注释此行(&amp;M)...</source>
        <translation>Co&amp;mment Line...</translation>
    </message>
    <message>
        <source>调用者(&amp;L)</source>
        <translation>Ca&amp;llers</translation>
    </message>
    <message>
        <source>字符串的引用(&amp;S)</source>
        <translation>Uses of the &amp;String</translation>
    </message>
    <message>
        <source>控件的事件处理函数(&amp;H)</source>
        <translation>The Control&apos;s &amp;Handlers</translation>
    </message>
</context>
<context>
    <name>qm::CEventView</name>
    <message>
        <source>加载代码</source>
        <translation>Loading code</translation>
    </message>
</context>
<context>
    <name>qm::CGlobalSearchBar</name>
    <message>
        <source>代码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>源代码</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>字符串</source>
        <translation>String</translation>
    </message>
    <message>
        <source>控件</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>全局搜索</source>
        <translation>Search the Program</translation>
    </message>
    <message>
        <source>在代码、源代码、字符串、控件名和标题中搜索</source>
        <translation>Search code, source, strings, control names and captions</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Where</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>找到 %1 处</source>
        <translation>%1 found</translation>
    </message>
    <message>
        <source>正在搜索 (%1/%2), 已找到 %3 处</source>
        <translation>Searching (%1/%2), %3 found</translation>
    </message>
    <message>
        <source>, 只列出前 %1 处</source>
        <translation>, only the first %1 listed</translation>
    </message>
</context>
<context>
    <name>qm::CHexFrame</name>
    <message>
        <source>文件偏移</source>
        <translation>File offset</translation>
    </message>
    <message>
        <source>十六进制地址</source>
        <translation>Hexadecimal address</translation>
    </message>
    <message>
        <source>转到(&amp;G):</source>
        <translation>&amp;Go to:</translation>
    </message>
    <message>
        <source>转到</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>十六进制</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>%1 %2 不在文件中。</source>
        <translation>%1 %2 is not in the file.</translation>
    </message>
</context>
<context>
    <name>qm::CPictureGallery</name>
    <message>
        <source>加载图片</source>
        <translation>Loading pictures</translation>
    </message>
</context>
<context>
    <name>qm::CPicturePreview</name>
    <message>
        <source>&lt;预览&gt;</source>
        <translation>&lt;Preview&gt;</translation>
    </message>
</context>
<context>
    <name>qm::CProjectSummaryView</name>
    <message>
        <source>窗体</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>MDI 窗体</source>
        <translation>MDI form</translation>
    </message>
    <message>
        <source>用户控件</source>
        <translation>User control</translation>
    </message>
    <message>
        <source>属性页</source>
        <translation>Property page</translation>
    </message>
    <message>
        <source>设计器</source>
        <translation>Designer</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>类模块</source>
        <translation>Class module</translation>
    </message>
    <message>
        <source>其他对象</source>
        <translation>Other object</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>工程名称</source>
        <translation>Project name</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>帮助文件</source>
        <translation>Help file</translation>
    </message>
    <message>
        <source>启动对象</source>
        <translation>Start-up object</translation>
    </message>
    <message>
        <source>编译方式</source>
        <translation>Compiled to</translation>
    </message>
    <message>
        <source>本机代码</source>
        <translation>Native code</translation>
    </message>
    <message>
        <source>程序类型</source>
        <translation>Program type</translation>
    </message>
    <message>
        <source>运行库</source>
        <translation>Runtime</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>0x%1, 代码页 %2</source>
        <translation>0x%1, code page %2</translation>
    </message>
    <message>
        <source>对象</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>部件</source>
        <translation>Components</translation>
    </message>
    <message>
        <source>运行库导入</source>
        <translation>Runtime imports</translation>
    </message>
    <message>
        <source>(无)</source>
        <translation>(None)</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>只打开了一部分: %1 个窗体中的 %2 个可以解析</source>
        <translation>Opened only in part: %2 of %1 forms could be decoded</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>入口点</source>
        <translation>Entry point</translation>
    </message>
    <message>
        <source>%1 (RVA %2)</source>
        <translation>%1 (RVA %2)</translation>
    </message>
    <message>
        <source>链接时间</source>
        <translation>Link time</translation>
    </message>
    <message>
        <source>节</source>
        <translation>Sections</translation>
    </message>
    <message>
        <source>RVA %1, 大小 %2, 文件偏移 %3, 文件中 %4</source>
        <translation>RVA %1, size %2, file offset %3, in the file %4</translation>
    </message>
</context>
<context>
    <name>qm::CProjectTreeBar</name>
    <message>
        <source>窗体</source>
        <translation>Forms</translation>
    </message>
    <message>
        <source>用户控件</source>
        <translation>User Controls</translation>
    </message>
    <message>
        <source>属性页</source>
        <translation>Property Pages</translation>
    </message>
    <message>
        <source>设计器</source>
        <translation>Designers</translation>
    </message>
    <message>
        <source>工程</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>模块</source>
        <translation>Modules</translation>
    </message>
    <message>
        <source>类模块</source>
        <translation>Class Modules</translation>
    </message>
</context>
<context>
    <name>qm::CPropertyBar</name>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
</context>
<context>
    <name>qm::CPropertyGridModel</name>
    <message>
        <source>事件</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>杂项</source>
        <translation>Misc</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>修改 %1</source>
        <translation>%1 change</translation>
    </message>
</context>
<context>
    <name>qm::CSelectFileDlg</name>
    <message>
        <source>打开图象文件</source>
        <translation>Open picture file</translation>
    </message>
</context>
<context>
    <name>qm::CSettingsDlg</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>解析属性</source>
        <translation>Parse properties</translation>
    </message>
    <message>
        <source>解析事件</source>
        <translation>Parse events</translation>
    </message>
    <message>
        <source>解析字符串</source>
        <translation>Parse strings</translation>
    </message>
    <message>
        <source>运行命令</source>
        <translation>Runner</translation>
    </message>
    <message>
        <source>例如 wine</source>
        <translation>e.g. wine</translation>
    </message>
    <message>
        <source>启动被修改的程序的命令；程序的路径作为最后一个参数传给它</source>
        <translation>The command that starts the modified program; the program&apos;s path is passed as its last argument</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>下次启动时生效</source>
        <translation>Takes effect at the next start</translation>
    </message>
    <message>
        <source>类型库路径</source>
        <translation>Type libraries</translation>
    </message>
    <message>
        <source>例如 /opt/typelibs:/srv/wine/system32</source>
        <translation>e.g. /opt/typelibs:/srv/wine/system32</translation>
    </message>
    <message>
        <source>导出工程时在程序所在的文件夹之后查找部件类型库的文件夹, 多个文件夹以冒号分隔</source>
        <translation>Folders searched for components&apos; type libraries after the program&apos;s own folder when a project is exported, separated by colons</translation>
    </message>
    <message>
        <source>保存时保留旧版本 (文件名~)</source>
        <translation>Keep the previous version (FILE~)</translation>
    </message>
    <message>
        <source>保存前把文件原来的内容写入同一文件夹中名称后加 ~ 的文件</source>
        <translation>Before saving, write what the file held to a file of the same name followed by ~ in the same folder</translation>
    </message>
</context>
<context>
    <name>qm::CStringFrame</name>
    <message>
        <source>字符串</source>
        <translation>Strings</translation>
    </message>
</context>
<context>
    <name>qm::CStringListCtrl</name>
    <message>
        <source>… 共%1处</source>
        <translation>… %1 in all</translation>
    </message>
</context>
<context>
    <name>qm::CStringModel</name>
    <message>
        <source>偏移地址</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>原字符串</source>
        <translation>Original string</translation>
    </message>
    <message>
        <source>现字符串</source>
        <translation>Current string</translation>
    </message>
    <message>
        <source>引用</source>
        <translation>References</translation>
    </message>
    <message>
        <source>修改字符串 %1</source>
        <translation>String %1 change</translation>
    </message>
    <message>
        <source>此处可容纳 %1 个字符; 更长的文本移到程序新增的节中</source>
        <translation>This place holds %1 characters; a longer text moves into a section the program gains</translation>
    </message>
    <message>
        <source>空间</source>
        <translation>Room</translation>
    </message>
</context>
<context>
    <name>qm::CStringView</name>
    <message>
        <source>加载字符串</source>
        <translation>Loading strings</translation>
    </message>
</context>
<context>
    <name>qm::CTargetRunner</name>
    <message>
        <source>无法启动 %1:
%2</source>
        <translation>Cannot start %1:
%2</translation>
    </message>
    <message>
        <source>
原文件仍保存为 %1</source>
        <translation>
The original file is still kept as %1</translation>
    </message>
    <message>
        <source>%1 正在运行。是否停止它?</source>
        <translation>%1 is running. Stop it?</translation>
    </message>
    <message>
        <source>%1 旁边有 %2，它是运行程序时移开的原文件(上次运行没有正常结束)。
是否用它恢复 %1?
选“否”则按现状打开 %1，两个文件都不改动。</source>
        <translation>Beside %1 lies %2, the original file moved aside to run the program (the last run did not end normally).
Restore %1 from it?
Choose &quot;No&quot; to open %1 as it is, leaving both files unchanged.</translation>
    </message>
    <message>
        <source>%1 是 DLL 或 ActiveX 部件 (OCX)，不能单独运行。</source>
        <translation>%1 is a DLL or an ActiveX component (OCX) and cannot run on its own.</translation>
    </message>
    <message>
        <source>运行命令中的引号不成对:
%1</source>
        <translation>The runner command has an unmatched quote:
%1</translation>
    </message>
    <message>
        <source>没有设置运行命令，无法启动 Windows 程序。
请在“设置(T)”中填写运行命令(例如 wine)。</source>
        <translation>No runner command is set, so the Windows program cannot be started.
Enter a runner command (for example wine) under &quot;Settings&quot;.</translation>
    </message>
    <message>
        <source>%1 运行失败 (退出码 %2)。</source>
        <translation>%1 failed (exit code %2).</translation>
    </message>
</context>
<context>
    <name>qm::CVBEditorApp</name>
    <message>
        <source>VB 程序 (*.exe *.dll *.ocx)|*.exe;*.dll;*.ocx|Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||</source>
        <translation>VB programs (*.exe *.dll *.ocx)|*.exe;*.dll;*.ocx|Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>代码</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>字符串</source>
        <translation>Strings</translation>
    </message>
    <message>
        <source>是否保存对 %1 的修改?</source>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>%1 已被其他程序修改。
是否保存对它的修改(覆盖磁盘上的文件)?</source>
        <translation>%1 has been changed by another program.
Save your changes to it (overwriting the file on disk)?</translation>
    </message>
    <message>
        <source>%1 已被其他程序修改。
是否仍然保存,覆盖磁盘上的文件?</source>
        <translation>%1 has been changed by another program.
Save anyway, overwriting the file on disk?</translation>
    </message>
    <message>
        <source>十六进制</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>(只打开了一部分)</source>
        <translation>(opened only in part)</translation>
    </message>
</context>
<context>
    <name>qm::CVBEditorView</name>
    <message>
        <source>所有图片文件|*.bmp;*.dib;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur|位图(*.bmp;*.dib)|*.bmp;*.dib|		GIF 图像(*.gif)|*.gif|JPEG 图像(*.jpg)|*.jpg|元文件(*.wmf;*.emf)|*.wmf;*.emf|		Icons (*.ico;*.cur)|*.ico;*.cur||</source>
        <translation>All picture files|*.bmp;*.dib;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur|Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|		GIF images (*.gif)|*.gif|JPEG images (*.jpg)|*.jpg|Metafiles (*.wmf;*.emf)|*.wmf;*.emf|		Icons (*.ico;*.cur)|*.ico;*.cur||</translation>
    </message>
    <message>
        <source>位图(*.bmp)|*.bmp||</source>
        <translation>Bitmap (*.bmp)|*.bmp||</translation>
    </message>
    <message>
        <source>元文件(*.wmf)|*.wmf||</source>
        <translation>Metafile (*.wmf)|*.wmf||</translation>
    </message>
    <message>
        <source>Icons (*.ico)|*.ico||</source>
        <translation>Icons (*.ico)|*.ico||</translation>
    </message>
    <message>
        <source>增强元文件(*.emf)|*.emf||</source>
        <translation>Enhanced metafile (*.emf)|*.emf||</translation>
    </message>
    <message>
        <source>GIF 图像(*.gif)|*.gif||</source>
        <translation>GIF image (*.gif)|*.gif||</translation>
    </message>
    <message>
        <source>JPEG 图像(*.jpg)|*.jpg||</source>
        <translation>JPEG image (*.jpg)|*.jpg||</translation>
    </message>
    <message>
        <source>替换图片 %1</source>
        <translation>Replacing picture %1</translation>
    </message>
</context>
<context>
    <name>qm::CommandTable</name>
    <message>
        <source>反编译(&amp;D)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>运行(&amp;R)</source>
        <translation>&amp;Run</translation>
    </message>
    <message>
        <source>打开(&amp;O)...	Ctrl+O</source>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>保存(&amp;S)	Ctrl+S</source>
        <translation>&amp;Save	Ctrl+S</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>导出所有图片(&amp;I)</source>
        <translation>Export All &amp;Images</translation>
    </message>
    <message>
        <source>导出工程文件(&amp;P)</source>
        <translation>Export &amp;Project</translation>
    </message>
    <message>
        <source>设置(&amp;T)</source>
        <translation>Se&amp;ttings</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>撤消(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>剪切(&amp;T)	Ctrl+X</source>
        <translation>Cu&amp;t	Ctrl+X</translation>
    </message>
    <message>
        <source>复制(&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)	Ctrl+V</source>
        <translation>&amp;Paste	Ctrl+V</translation>
    </message>
    <message>
        <source>工具栏(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>状态栏(&amp;B)</source>
        <translation>Status &amp;Bar</translation>
    </message>
    <message>
        <source>工程窗口(&amp;P)	Ctrl+R</source>
        <translation>&amp;Project Window	Ctrl+R</translation>
    </message>
    <message>
        <source>属性窗口(&amp;W)	Alt+Enter</source>
        <translation>Properties &amp;Window	Alt+Enter</translation>
    </message>
    <message>
        <source>查看图片(&amp;I)</source>
        <translation>View P&amp;ictures</translation>
    </message>
    <message>
        <source>查看字符串(&amp;S)</source>
        <translation>View &amp;Strings</translation>
    </message>
    <message>
        <source>启动(&amp;S)	F5</source>
        <translation>&amp;Start	F5</translation>
    </message>
    <message>
        <source>停止(&amp;T) 	F6</source>
        <translation>S&amp;top	F6</translation>
    </message>
    <message>
        <source>关闭所有窗口(&amp;L)</source>
        <translation>C&amp;lose All Windows</translation>
    </message>
    <message>
        <source>关于 Quillmarsh(&amp;A)...</source>
        <translation>&amp;About Quillmarsh...</translation>
    </message>
    <message>
        <source>显示或隐藏属性窗口
显隐属性窗口</source>
        <translation>Show or hide the properties window
Toggle Properties Window</translation>
    </message>
    <message>
        <source>显示或隐藏工程窗口
显隐工程窗口</source>
        <translation>Show or hide the project window
Toggle Project Window</translation>
    </message>
    <message>
        <source>按分类排列属性
按分类</source>
        <translation>List the properties by category
Categorized</translation>
    </message>
    <message>
        <source>按字母顺序排列属性
按字母</source>
        <translation>List the properties alphabetically
Alphabetic</translation>
    </message>
    <message>
        <source>显示控件的属性
属性</source>
        <translation>Show the control&apos;s properties
Properties</translation>
    </message>
    <message>
        <source>显示控件的事件
事件</source>
        <translation>Show the control&apos;s events
Events</translation>
    </message>
    <message>
        <source>导出所有图片</source>
        <translation>Export all pictures</translation>
    </message>
    <message>
        <source>查看程序中的所有图片
查看图片</source>
        <translation>View all pictures of the program
View Pictures</translation>
    </message>
    <message>
        <source>查看程序中的所有字符串
查看字符串</source>
        <translation>View all strings of the program
View Strings</translation>
    </message>
    <message>
        <source>导出工程文件</source>
        <translation>Export the project files</translation>
    </message>
    <message>
        <source>控件名</source>
        <translation>Control name</translation>
    </message>
    <message>
        <source>函数名</source>
        <translation>Procedure name</translation>
    </message>
    <message>
        <source>关闭所有窗口
关闭所有窗口</source>
        <translation>Close all windows
Close All Windows</translation>
    </message>
    <message>
        <source>设置反编译选项</source>
        <translation>Set the decompiling options</translation>
    </message>
    <message>
        <source>运行被修改的程序
启动</source>
        <translation>Run the modified program
Start</translation>
    </message>
    <message>
        <source>停止运行的程序
停止</source>
        <translation>Stop the running program
Stop</translation>
    </message>
    <message>
        <source>打开一个VB程序进行反编译
打开</source>
        <translation>Open a VB program to decompile
Open</translation>
    </message>
    <message>
        <source>关闭反编译
关闭</source>
        <translation>Close the program
Close</translation>
    </message>
    <message>
        <source>保存所做修改
保存</source>
        <translation>Save the changes
Save</translation>
    </message>
    <message>
        <source>打印活动文档
打印</source>
        <translation>Print the active document
Print</translation>
    </message>
    <message>
        <source>使用当前选项打印活动文档
快速打印</source>
        <translation>Print the active document with the current options
Quick Print</translation>
    </message>
    <message>
        <source>显示整页
打印预览</source>
        <translation>Display full pages
Print Preview</translation>
    </message>
    <message>
        <source>打开该文档</source>
        <translation>Open this document</translation>
    </message>
    <message>
        <source>复制被选对象并将其置于剪贴板上
复制</source>
        <translation>Copy the selection to the clipboard
Copy</translation>
    </message>
    <message>
        <source>剪切被选对象并将其置于剪贴板上
剪切</source>
        <translation>Cut the selection to the clipboard
Cut</translation>
    </message>
    <message>
        <source>插入剪贴板内容
粘贴</source>
        <translation>Insert the clipboard contents
Paste</translation>
    </message>
    <message>
        <source>撤消最后一步操作
撤消</source>
        <translation>Undo the last action
Undo</translation>
    </message>
    <message>
        <source>显示程序信息、版本号和版权
关于</source>
        <translation>Display program information, version number and copyright
About</translation>
    </message>
    <message>
        <source>退出应用程序；提示保存文档
退出</source>
        <translation>Quit the application; prompts to save the document
Exit</translation>
    </message>
    <message>
        <source>显示或隐藏工具栏
显隐工具栏</source>
        <translation>Show or hide the toolbar
Toggle Toolbar</translation>
    </message>
    <message>
        <source>显示或隐藏状态栏
显隐状态栏</source>
        <translation>Show or hide the status bar
Toggle Status Bar</translation>
    </message>
    <message>
        <source>窗口(&amp;W)</source>
        <translation>&amp;Window</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>最近打开文件</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <source>最近文件</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <source>标准</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>导出工程文件及代码(&amp;W)</source>
        <translation>Export Project &amp;with Code</translation>
    </message>
    <message>
        <source>导出工程文件，每个窗体文件附上反编译的代码</source>
        <translation>Export the project files, each form file with its decompiled code</translation>
    </message>
    <message>
        <source>导出翻译文件(&amp;L)…</source>
        <translation>Export Trans&amp;lation File…</translation>
    </message>
    <message>
        <source>导入翻译文件(&amp;M)…</source>
        <translation>I&amp;mport Translation File…</translation>
    </message>
    <message>
        <source>把程序的所有文本导出为翻译文件 (PO 或 XLIFF)
导出翻译文件</source>
        <translation>Export every text of the program as a translation file (PO or XLIFF)
Export Translation File</translation>
    </message>
    <message>
        <source>把翻译文件中的译文写入程序
导入翻译文件</source>
        <translation>Write the translations of a translation file into the program
Import Translation File</translation>
    </message>
    <message>
        <source>另存为(&amp;A)...	Ctrl+Shift+S</source>
        <translation>Save &amp;As...	Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>重做(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>将修改后的程序保存为新文件
另存为</source>
        <translation>Save the edited program as a new file
Save As</translation>
    </message>
    <message>
        <source>重做上次撤消的操作
重做</source>
        <translation>Redo the last action undone
Redo</translation>
    </message>
    <message>
        <source>导出符号(&amp;Y)…</source>
        <translation>Export S&amp;ymbols…</translation>
    </message>
    <message>
        <source>查找(&amp;F)	Ctrl+F</source>
        <translation>&amp;Find	Ctrl+F</translation>
    </message>
    <message>
        <source>全局搜索(&amp;G)…	Ctrl+Shift+F</source>
        <translation>Search the Pro&amp;gram…	Ctrl+Shift+F</translation>
    </message>
    <message>
        <source>后退(&amp;K)	Alt+Left</source>
        <translation>Bac&amp;k	Alt+Left</translation>
    </message>
    <message>
        <source>前进(&amp;D)	Alt+Right</source>
        <translation>Forwar&amp;d	Alt+Right</translation>
    </message>
    <message>
        <source>导出处理函数、函数和字符串的地址与名称, 供 Ghidra、IDA、x64dbg 或 radare2 导入
导出符号</source>
        <translation>Export the addresses and names of the handlers, procedures and strings for Ghidra, IDA, x64dbg or radare2
Export Symbols</translation>
    </message>
    <message>
        <source>转到活动窗口的查找框
查找</source>
        <translation>Go to the find box of the active window
Find</translation>
    </message>
    <message>
        <source>在全部代码、反编译源代码、字符串、控件名和标题中搜索
全局搜索</source>
        <translation>Search all code, decompiled source, strings, control names and captions
Search the Program</translation>
    </message>
    <message>
        <source>回到上一次跳转之前的位置
后退</source>
        <translation>Go back to where the last jump started
Back</translation>
    </message>
    <message>
        <source>重新前往后退之前的位置
前进</source>
        <translation>Go again where Back came from
Forward</translation>
    </message>
    <message>
        <source>查看十六进制(&amp;H)</source>
        <translation>&amp;Hex View</translation>
    </message>
    <message>
        <source>以十六进制查看程序文件, 选中的控件、图片或字符串高亮显示
查看十六进制</source>
        <translation>View the program&apos;s file in hexadecimal, with the selected control, picture or string highlighted
Hex view</translation>
    </message>
</context>
<context>
    <name>qm::ExportCommands</name>
    <message>
        <source>

导出到 %1</source>
        <translation>

Exported to %1</translation>
    </message>
    <message>
        <source>

导出不完整: 程序只打开了一部分, 从第 %1 个窗体起的 %2 个窗体未能解码, 没有导出。</source>
        <translation>

The export is incomplete: the program opened only in part; the %2 forms from form %1 on could not be decoded and were not exported.</translation>
    </message>
    <message>
        <source>%1 中已有导出的文件。
是否覆盖?</source>
        <translation>%1 already holds exported files.
Overwrite them?</translation>
    </message>
</context>
<context>
    <name>qm::PrintSupport</name>
    <message>
        <source>打印(&amp;P)...	Ctrl+P</source>
        <translation>&amp;Print...	Ctrl+P</translation>
    </message>
    <message>
        <source>快速打印(&amp;D)</source>
        <translation>&amp;Direct Print</translation>
    </message>
    <message>
        <source>打印预览(&amp;V)</source>
        <translation>Print Pre&amp;view</translation>
    </message>
</context>
<context>
    <name>qm::TranslationCommands</name>
    <message>
        <source>程序中没有这个文本</source>
        <translation>the program has no such text</translation>
    </message>
    <message>
        <source>原文与程序中的文本不同 (其他程序或过时的文件)</source>
        <translation>the program&apos;s text is not the entry&apos;s source (another program or a stale file)</translation>
    </message>
    <message>
        <source>复数形式: 程序的文本没有</source>
        <translation>plural forms: a program&apos;s texts have none</translation>
    </message>
    <message>
        <source>含有不代表文本的标记</source>
        <translation>markup that stands for no text</translation>
    </message>
    <message>
        <source>含有控制字符</source>
        <translation>a control character</translation>
    </message>
    <message>
        <source>不是 UTF-8 文本</source>
        <translation>not UTF-8 text</translation>
    </message>
    <message>
        <source>程序的代码页无法表示其中的字符</source>
        <translation>a character the program&apos;s code page cannot hold</translation>
    </message>
    <message>
        <source>文本无法写入</source>
        <translation>the text cannot be written</translation>
    </message>
    <message>
        <source>同一文本的第二个条目</source>
        <translation>a second entry for the same text</translation>
    </message>
    <message>
        <source>已导入 %1 条, 未改变 %2 条, 未翻译 %3 条, 跳过模糊条目 %4 条, 拒绝 %5 条</source>
        <translation>Imported %1, unchanged %2, untranslated %3, fuzzy entries skipped %4, refused %5</translation>
    </message>
    <message>
        <source>gettext 翻译文件 (*.po);;XLIFF 1.2 翻译文件 (*.xlf *.xliff)</source>
        <translation>gettext translation files (*.po);;XLIFF 1.2 translation files (*.xlf *.xliff)</translation>
    </message>
    <message>
        <source>无法写入翻译文件 %1:
%2</source>
        <translation>Cannot write the translation file %1:
%2</translation>
    </message>
    <message>
        <source>共导出 %1 条文本

导出到 %2</source>
        <translation>Exported %1 texts

Exported to %2</translation>
    </message>
    <message>
        <source>翻译文件 (*.po;*.xlf;*.xliff)|*.po;*.xlf;*.xliff|所有文件 (*.*)|*.*||</source>
        <translation>Translation files (*.po;*.xlf;*.xliff)|*.po;*.xlf;*.xliff|All files (*.*)|*.*||</translation>
    </message>
    <message>
        <source>无法读取翻译文件:
%1</source>
        <translation>Cannot read the translation file:
%1</translation>
    </message>
    <message>
        <source>没有导入任何文本。是否只导入其余的 %1 条?</source>
        <translation>Nothing was imported. Import only the other %1?</translation>
    </message>
    <message>
        <source>没有导入任何文本。</source>
        <translation>Nothing was imported.</translation>
    </message>
</context>
</TS>
